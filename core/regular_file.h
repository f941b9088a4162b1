// Reading a file that must be a regular one; regular_file_posix/_win32.cpp are core's only OS code.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace flintwise {

// The system's name of a path held as UTF-8, as every path in the program is: on Windows the
// file is then opened through its wide name; on Linux the bytes pass unchanged. Empty when the
// text is not UTF-8 that the system can name.
inline std::optional<std::filesystem::path> path_from_utf8(std::string_view utf8) {
    try {
        return std::filesystem::path(
            std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The system's own sentence for an error code (an errno value on POSIX, a Win32 error code on
// Windows), in UTF-8 and without a line end; "error N" when the system has no text for it.
std::string system_error_text(unsigned long code);

// Opens the file at path (UTF-8) without blocking, checks that the opened file itself is a
// regular file, and reads it whole into a string sized once. Raises LoadError "Cannot read file
// '<path>': <reason>", with the system's reason when it cannot be opened or read, and with
// "Not a regular file" for a folder, a FIFO, a device or anything else that is no plain file.
std::string read_regular_file(const std::string& path);

}  // namespace flintwise
