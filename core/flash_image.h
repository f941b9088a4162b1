// The flash image: one byte per byte address, gaps holding the family's erased value.
#pragma once

#include <cstdint>
#include <vector>

namespace flintwise {

// Element i is the byte for address i. Its length never exceeds 0x7FFFFFFF.
using FlashImage = std::vector<std::uint8_t>;

// Grows the image to n bytes, filling each new byte p with the erased value of the family:
// 0x3F at odd p under family 0, else 0xFF. Never shrinks. On exhausted memory it raises
// std::bad_alloc and the image keeps its length and content.
void extend_flash_image(FlashImage& image, std::int32_t n, int family_index);

// Removes every byte at a position p with (p + 1) divisible by 4 (family 3 after loading).
void remove_every_fourth_byte(FlashImage& image);

}  // namespace flintwise
