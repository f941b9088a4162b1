// The open test: an existing regular file whose extension is ".hex" in any letter case.
#include "core/hex_file_test.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/file_name.h"
#include "core/regular_file.h"

namespace flintwise {

namespace {

// Only A-Z fold, so the test does not depend on the user's locale.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool has_hex_extension(std::string_view path) {
    const std::string_view name = file_name_part(path);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot);
    constexpr std::string_view wanted = ".hex";
    if (ext.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        if (ascii_lower(ext[i]) != wanted[i]) return false;
    }
    return true;
}

}  // namespace

bool HexFileExists(const std::string& path) {
    if (path.empty()) return false;
    const auto name = path_from_utf8(path);
    std::error_code ec;
    if (!name || !std::filesystem::is_regular_file(*name, ec)) return false;
    return has_hex_extension(path);
}

}  // namespace flintwise
