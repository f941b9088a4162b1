// The file "Settings.ini" beside the program file, read and written whole. The Win32 program
// implements it; the tests fake it.
#pragma once

#include <string>

namespace flintwise {

class SettingsFile {
public:
    enum class State { missing, read, unreadable };
    struct Contents {
        State state = State::missing;
        std::string text;        // the whole file when state is read, else empty
        bool read_only = false;  // the file carries the read-only attribute
    };

    virtual ~SettingsFile() = default;
    // Reads the whole file. A file that exists but cannot be read (no access, a folder of
    // that name, a read error) is unreadable. Never raises.
    virtual Contents Read() = 0;
    // Replaces the file whole by text, creating its folder when missing: the text goes to a
    // temporary file beside it, is flushed, and the temporary file is renamed over the old
    // one. False when any step fails; the old file is then as it was and no temporary file is
    // left. Never raises.
    virtual bool Write(const std::string& text) = 0;
};

}  // namespace flintwise
