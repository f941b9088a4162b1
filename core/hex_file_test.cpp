// The open test: an existing regular file whose extension is ".hex" in any letter case.
#include "core/hex_file_test.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/ascii_case.h"
#include "core/file_name.h"
#include "core/regular_file.h"

namespace flintwise {

namespace {

bool has_hex_extension(std::string_view path) {
    const std::string_view name = file_name_part(path);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot);
    return equal_ignoring_ascii_case(ext, ".hex");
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
