// "Settings.ini" on disk for Flintwise.exe: read whole, replaced whole through a temporary file.
#pragma once

#include <string>

#include "ui/settings_file.h"

namespace flintwise::win {

class Win32SettingsFile final : public SettingsFile {
public:
    // The file at this path (UTF-8).
    explicit Win32SettingsFile(std::string path);
    // "Settings.ini" in the folder of the program file.
    static Win32SettingsFile BesideProgram();

    const std::string& Path() const { return path_; }

    // The file is ANSI text; the text handed in and out is UTF-8.
    Contents Read() override;
    bool Write(const std::string& text) override;
    // The path itself when the ANSI code page holds it exactly, else its short name where the
    // volume keeps one in ANSI, else the path, whose missing characters the file then holds
    // as '?', which no file name may contain.
    std::string StorablePath(const std::string& path) override;

private:
    std::string path_;
};

}  // namespace flintwise::win
