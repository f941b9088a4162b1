// The four-part version text of a program file.
#include "core/version_text.h"

namespace flintwise {

std::string version_text(std::uint32_t ms, std::uint32_t ls) {
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFFu) + "." +
           std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFFu);
}

}  // namespace flintwise
