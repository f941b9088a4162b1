// The parts of a path.
#include "core/file_name.h"

namespace flintwise {

namespace {

bool holds_wildcard(std::string_view text) { return text.find_first_of("?*") != std::string_view::npos; }

}  // namespace

std::string_view file_name_part(std::string_view path) {
    // Windows paths may mix both separators, so both end a folder.
    const auto cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

DialogPreset dialog_preset(std::string_view path) {
    const std::string_view name = file_name_part(path);
    const std::string_view folder = path.substr(0, path.size() - name.size());
    if (holds_wildcard(folder)) return {};
    return {folder, holds_wildcard(name) ? std::string_view() : name};
}

}  // namespace flintwise
