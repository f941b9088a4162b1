// Picks one image out of an icon file and decodes it with GdkPixbuf's icon loader.
#include "platform/gtk/program_icon.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace flintwise {
namespace {

std::uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

GdkPixbuf* decode(const unsigned char* data, std::size_t size) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("ico", nullptr);
    if (!loader) return nullptr;
    GdkPixbuf* image = nullptr;
    bool written = gdk_pixbuf_loader_write(loader, data, size, nullptr);
    if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
        image = gdk_pixbuf_loader_get_pixbuf(loader);
        if (image) g_object_ref(image);
    }
    g_object_unref(loader);
    return image;
}

}  // namespace

GdkPixbuf* icon_image(const unsigned char* data, std::size_t size, int pixels) {
    if (!data || size < 6) return nullptr;
    // The directory: reserved 0, type 1, count, then 16 bytes per image (width, height with 0
    // meaning 256, colour count, reserved, planes, bit count, byte size, offset).
    const std::uint32_t count = le16(data + 4);
    if (le16(data) != 0 || le16(data + 2) != 1 || size < 6 + 16 * std::size_t{count}) {
        return decode(data, size);
    }
    int best = -1;
    std::uint32_t best_bits = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* e = data + 6 + 16 * i;
        const int w = e[0] ? e[0] : 256;
        const int h = e[1] ? e[1] : 256;
        const std::uint32_t bits = le16(e + 6);
        const std::uint32_t bytes = le32(e + 8);
        const std::uint32_t offset = le32(e + 12);
        if (w != pixels || h != pixels || offset > size || bytes > size - offset) continue;
        if (best < 0 || bits > best_bits) {
            best = static_cast<int>(i);
            best_bits = bits;
        }
    }
    if (best < 0) return decode(data, size);
    // A one-image icon file around the chosen image, so the loader cannot pick another.
    const unsigned char* e = data + 6 + 16 * best;
    const std::uint32_t bytes = le32(e + 8);
    const std::uint32_t offset = le32(e + 12);
    std::vector<unsigned char> single(6 + 16 + bytes);
    single[2] = 1;
    single[4] = 1;
    std::copy(e, e + 12, single.begin() + 6);
    single[18] = 22;  // the image follows the one directory entry
    std::copy(data + offset, data + offset + bytes, single.begin() + 22);
    GdkPixbuf* image = decode(single.data(), single.size());
    return image ? image : decode(data, size);
}

}  // namespace flintwise
