// "Settings.ini" on disk for Flintwise.exe: read whole, replaced whole through a temporary file.
#pragma once

#include <string>

#include <optional>

#include "platform/win/utf8_text.h"
#include "ui/settings_file.h"

namespace flintwise::win {

class Win32SettingsFile final : public SettingsFile {
public:
    // The file at this path (UTF-8), converted with these code pages.
    explicit Win32SettingsFile(std::string path, const CodePageApi& code_pages = system_code_pages);
    // "Settings.ini" in the folder of the program file.
    static Win32SettingsFile BesideProgram();

    const std::string& Path() const { return path_; }

    // The file is ANSI text, or UTF-8 behind its mark (two or more marks count as one); the
    // text handed in and out is UTF-8. A file whose bytes are not exactly text in its encoding
    // (one the ANSI code page does not read back as the same bytes, or a mark before text that
    // is not UTF-8) is unreadable, and a text that cannot be converted is not written.
    Contents Read() override;
    bool Write(const std::string& text, Encoding encoding) override;
    // In an ANSI file: the path itself when the ANSI code page holds it exactly, else its short
    // name where the volume keeps one in ANSI, else the path, whose missing characters the
    // file then holds as '?', which no file name may contain. In a UTF-8 file: the path.
    std::string StorablePath(const std::string& path, Encoding encoding) override;

private:
    std::optional<std::string> FileBytes(const std::string& text, Encoding encoding) const;

    std::string path_;
    CodePageApi code_pages_;
};

}  // namespace flintwise::win
