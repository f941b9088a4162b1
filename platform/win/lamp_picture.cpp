// The 13 x 13 pictures of the signal lamps.
#include "platform/win/lamp_picture.h"

#include <cmath>

namespace flintwise::win {

LampPicture lamp_picture(bool lit) {
    constexpr std::uint32_t ground = 0xFFFF00;
    constexpr std::uint32_t rim = 0x808080;
    constexpr std::uint32_t highlight = 0xFFFFFF;
    const std::uint32_t lamp = lit ? 0x00FF00 : 0xFF0000;
    LampPicture p{};
    // For 13 pixels the centre is 6.0, so the disc sits symmetric on pixel (6, 6).
    constexpr double centre = (lamp_size - 1) / 2.0;
    for (int y = 0; y < lamp_size; ++y) {
        for (int x = 0; x < lamp_size; ++x) {
            const double d = std::hypot(x - centre, y - centre);
            std::uint32_t c = ground;
            // Corners lie about 8.49 from the centre, past 6.2, so they keep the ground;
            // lamp_transparent_colour reads one of them, (0, 12).
            if (d <= 6.2) c = rim;
            if (d <= 4.9) c = lamp;
            // The highlight is drawn last, over the lamp. At radius 1.2 it takes (4, 4) and its
            // four neighbours, while diagonals at 1.41 stay lamp-coloured.
            if (std::hypot(x - 4.0, y - 4.0) <= 1.2) c = highlight;
            p[y * lamp_size + x] = c;
        }
    }
    return p;
}

}  // namespace flintwise::win
