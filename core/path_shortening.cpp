// Shortening a path for the status bar: drop leading folders behind "...\" until it fits.
#include "core/path_shortening.h"

#include <string_view>

namespace flintwise {

std::string shorten_path(const std::string& text, int max_width,
                         const std::function<int(const std::string&)>& text_width) {
    if (text_width(text) <= max_width) return text;

    const std::string_view all(text);
    const auto last_sep = all.find_last_of("\\/");
    if (last_sep == std::string_view::npos) return text;  // no folder to drop
    const std::string file_name(all.substr(last_sep + 1));

    // Each cut drops one more leading folder; the first one ends at the first separator.
    std::size_t cut = all.find_first_of("\\/");
    while (cut != last_sep) {
        const std::size_t next = all.find_first_of("\\/", cut + 1);
        std::string candidate = "...\\";
        candidate.append(all.substr(cut + 1));
        if (text_width(candidate) <= max_width) return candidate;
        cut = next;
    }
    std::string last_try = "...\\" + file_name;
    if (text_width(last_try) <= max_width) return last_try;
    return file_name;
}

}  // namespace flintwise
