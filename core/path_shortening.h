// Shortening a path to a width in pixels for the status bar.
#pragma once

#include <functional>
#include <string>

namespace flintwise {

// A text no wider than max_width comes back unchanged. A wider one comes back with as few
// leading folders as needed replaced by "...\" (everything up to and including the first
// backslash counts as the first folder; "/" ends a folder too); when even "...\" and the file
// name are too wide, the file name alone, whatever its width. text_width gives a text's width in
// pixels in the surface's current font.
std::string shorten_path(const std::string& text, int max_width,
                         const std::function<int(const std::string&)>& text_width);

}  // namespace flintwise
