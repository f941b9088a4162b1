// The 13 x 13 pictures of the signal lamps, as plain pixels (no platform types).
#pragma once

#include <array>
#include <cstdint>

namespace flintwise::win {

inline constexpr int lamp_size = 13;
// Pixels as 0x00RRGGBB, row by row from the top.
using LampPicture = std::array<std::uint32_t, lamp_size * lamp_size>;

// A round lamp with a grey rim and a white highlight at its upper left, red when off and green
// when on, on a yellow ground. The bottom-left pixel is the ground, the colour drawn transparent.
LampPicture lamp_picture(bool lit);

inline std::uint32_t lamp_transparent_colour(const LampPicture& p) {
    return p[(lamp_size - 1) * lamp_size];
}

}  // namespace flintwise::win
