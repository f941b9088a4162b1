// The committed program icon: the image sizes and colour depths both programs rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace {

// Reads the whole file at the path the build puts in FLINTWISE_ICON. A missing file gives an empty
// vector, which the size check in the test reports.
std::vector<std::uint8_t> read_icon() {
    std::ifstream f(FLINTWISE_ICON, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Both helpers read little-endian, and at() throws std::out_of_range on a short file, so truncated
// data fails the test instead of being read past the end.
unsigned u16(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d.at(at) | (d.at(at + 1) << 8);
}
unsigned u32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return u16(d, at) | (u16(d, at + 2) << 16);
}

TEST(ProgramIcon, HoldsThreeSizesInPaletteAndTrueColour) {
    const std::vector<std::uint8_t> d = read_icon();
    ASSERT_GE(d.size(), 6u) << "cannot read " << FLINTWISE_ICON;
    EXPECT_EQ(u16(d, 0), 0u);
    EXPECT_EQ(u16(d, 2), 1u);  // an icon, not a cursor
    const unsigned count = u16(d, 4);
    std::set<std::pair<unsigned, unsigned>> found;
    for (unsigned i = 0; i < count; ++i) {
        // Each directory entry is 16 bytes after the 6-byte file header: width at byte 0, height
        // at 1, bit depth at 6, image length at 8 and image offset at 12.
        const std::size_t e = 6 + 16 * i;
        const unsigned size = d.at(e);
        const unsigned bits = u16(d, e + 6);
        const unsigned length = u32(d, e + 8);
        const unsigned offset = u32(d, e + 12);
        SCOPED_TRACE(testing::Message() << size << " px, " << bits << " bits");
        // Checked before any image byte is read, so a bad directory entry fails here rather than
        // inside the loop.
        ASSERT_LE(std::size_t{offset} + length, d.size());
        EXPECT_EQ(d.at(e + 1), size);
        // The image itself: a bitmap header with the XOR image and the mask stacked.
        EXPECT_EQ(u32(d, offset), 40u);
        EXPECT_EQ(u32(d, offset + 4), size);
        EXPECT_EQ(u32(d, offset + 8), 2 * size);
        EXPECT_EQ(u16(d, offset + 14), bits);
        // 8-bit images carry 256 palette entries of four bytes each; 32-bit images have none.
        const std::size_t palette = bits == 8 ? 256 * 4 : 0;
        // Rows are padded to four bytes: 16 px at 32 bits gives 64 bytes a row, 1024 in all; 48 px
        // at 8 bits gives 48 a row, 2304 in all.
        const std::size_t xor_bytes = (size * bits / 8 + 3) / 4 * 4 * size;
        // One bit per pixel, rounded up to whole 32-bit words: 16 px needs 4 bytes a row, 48 px
        // needs 8.
        const std::size_t mask_stride = (size + 31) / 32 * 4;
        // For 32 px at 8 bits: 40 + 1024 + 1024 + 4 * 32 = 2216.
        EXPECT_EQ(length, 40 + palette + xor_bytes + mask_stride * size);
        // Transparent corners around an opaque middle.
        const std::size_t mask = offset + 40 + palette + xor_bytes;
        const auto transparent = [&](unsigned x, unsigned y) {
            const std::size_t row = mask + (size - 1 - y) * mask_stride;  // rows bottom-up
            // A set mask bit marks a transparent pixel, and the top bit of each byte is the
            // leftmost pixel.
            return (d.at(row + x / 8) & (0x80 >> (x % 8))) != 0;
        };
        EXPECT_TRUE(transparent(0, 0));
        EXPECT_TRUE(transparent(size - 1, 0));
        // A point in the middle column, three quarters of the way down, must be opaque.
        EXPECT_FALSE(transparent(size / 2, size * 3 / 4));
        found.insert({size, bits});
    }
    // Three sizes, each at 8 and 32 bits. Because found is a set, a repeated entry would not make
    // up for a missing one.
    const std::set<std::pair<unsigned, unsigned>> expected{{48, 8}, {48, 32}, {32, 8},
                                                           {32, 32}, {16, 8}, {16, 32}};
    EXPECT_EQ(found, expected);
}

}  // namespace
