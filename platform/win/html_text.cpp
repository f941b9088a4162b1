// The plain text of the small HTML captions that the window's list items carry.
#include "platform/win/html_text.h"

#include <array>
#include <utility>

namespace flintwise::win {

std::string html_plain_text(const std::string& html) {
    // Entities are tried in this order and must match in full at i. A cut-off "&lt" at the end of
    // the text fails the compare and stays as text.
    static constexpr std::array<std::pair<const char*, char>, 5> entities{{
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&nbsp;", ' '}}};
    std::string out;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            // The tag ends at the first '>' after the '<', even when that '>' lies inside a quoted
            // attribute value.
            const std::size_t close = html.find('>', i);
            // With no '>' anywhere after it, the '<' falls through to the copy below.
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        } else if (c == '&') {
            bool decoded = false;
            for (const auto& [name, ch] : entities) {
                const std::string n = name;
                if (html.compare(i, n.size(), n) == 0) {
                    out += ch;
                    i += n.size();
                    decoded = true;
                    break;
                }
            }
            // An unlisted entity such as "&copy;" falls through, so its '&' is copied and the rest
            // follows as plain text. Decoding takes one pass, so "&amp;lt;" gives "&lt;", not "<".
            if (decoded) continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace flintwise::win
