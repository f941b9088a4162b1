// The plain text of the small HTML captions that the window's list items carry.
#pragma once

#include <string>

namespace flintwise::win {

// Drops the tags and decodes the common entities: `<P align="center">PIC16</P>` gives "PIC16".
// An unclosed '<' is kept as text.
std::string html_plain_text(const std::string& html);

}  // namespace flintwise::win
