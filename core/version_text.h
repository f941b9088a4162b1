// The four-part version text of a program file's fixed version information.
#pragma once

#include <cstdint>
#include <string>

namespace flintwise {

// "major.minor.release.build" in decimal from the most and least significant double words.
std::string version_text(std::uint32_t ms, std::uint32_t ls);

}  // namespace flintwise
