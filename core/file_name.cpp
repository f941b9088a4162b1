// The last component of a path.
#include "core/file_name.h"

namespace flintwise {

std::string_view file_name_part(std::string_view path) {
    // Windows paths may mix both separators, so both end a folder.
    const auto cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace flintwise
