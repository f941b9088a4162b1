// The last component of a path, with "\" and "/" both taken as separators.
#pragma once

#include <string_view>

namespace flintwise {

// The text after the last "\" or "/" of path; the whole path when it holds neither.
std::string_view file_name_part(std::string_view path);

}  // namespace flintwise
