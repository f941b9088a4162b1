// The file "Settings.ini" beside the program file, read and written whole. The Win32 program
// implements it; the tests fake it.
#pragma once

#include <cstddef>
#include <string>

namespace flintwise {

class SettingsFile {
public:
    enum class State { missing, read, unreadable };
    // How the file's bytes hold its text: in the ANSI code page, or in UTF-8 behind a
    // byte-order mark (as some editors save it), which holds every character.
    enum class Encoding { ansi, utf8 };
    struct Contents {
        State state = State::missing;
        std::string text;        // the whole file when state is read, else empty
        bool read_only = false;  // the file carries the read-only attribute
        Encoding encoding = Encoding::ansi;
    };

    // The largest file that Read takes; Write never makes a larger one, so that whatever the
    // program writes it reads back.
    static constexpr std::size_t largest_file = 16 * 1024 * 1024;

    virtual ~SettingsFile() = default;
    // Reads the whole file. A file that exists but cannot be read (no access, a folder of
    // that name, a read error, larger than largest_file, not 8-bit text) is unreadable. Never
    // raises.
    virtual Contents Read() = 0;
    // Replaces the file whole by text (UTF-8) in the given encoding, creating its folder when
    // missing: the bytes go to a temporary file beside it, are flushed, and the temporary file
    // is renamed over the old one. False when any step fails, the text cannot be converted,
    // or the file would be larger than largest_file; the old file is then as it was and no
    // temporary file is left. Never raises.
    virtual bool Write(const std::string& text, Encoding encoding) = 0;
    // The form of a path that a file in this encoding can hold exactly, so that the path read
    // back names the same file or folder; when there is none, a form that names no file at
    // all, never one that could name another. Never raises.
    virtual std::string StorablePath(const std::string& path, Encoding encoding) = 0;
};

}  // namespace flintwise
