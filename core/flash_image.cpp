// Growing the flash image with erased bytes, and the removal the dsPIC family needs after loading.
#include "core/flash_image.h"

#include <cstddef>

namespace flintwise {

void extend_flash_image(FlashImage& image, std::int32_t n, int family_index) {
    if (n <= 0) return;
    const auto wanted = static_cast<std::size_t>(n);
    const std::size_t old_length = image.size();
    if (old_length >= wanted) return;
    // resize either succeeds or throws leaving the image as it was.
    image.resize(wanted, 0xFF);
    if (family_index == 0) {
        // The erased value follows the parity of the byte address itself.
        for (std::size_t p = old_length | 1; p < wanted; p += 2) image[p] = 0x3F;
    }
}

void remove_every_fourth_byte(FlashImage& image) {
    std::size_t out = 0;
    for (std::size_t p = 0; p < image.size(); ++p) {
        if ((p + 1) % 4 != 0) image[out++] = image[p];
    }
    image.resize(out);
}

}  // namespace flintwise
