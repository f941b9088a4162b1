// Draws the arrow glyphs pixel by pixel, with 4 x 4 samples per pixel for smooth edges.
#include "platform/gtk/arrow_glyph.h"

#include <algorithm>
#include <cmath>

namespace flintwise {
namespace {

constexpr int glyph_size = 32;

// Distance inside the right-pointing arrow shape (positive inside), in pixels: a shaft from
// x 4 to 18, 10 high, and a head from x 16 to 28, 24 high at its base.
double inside_right_arrow(double x, double y) {
    const double cy = 16.0;
    const double shaft = std::min({x - 4.0, 18.0 - x, 5.0 - std::fabs(y - cy)});
    // The head's two slanted edges run from (16, 4) and (16, 28) to the tip (28, 16).
    const double slope = 12.0 / std::hypot(12.0, 12.0);
    const double head = std::min(x - 16.0, ((28.0 - x) - std::fabs(y - cy)) * slope);
    return std::max(shaft, head);
}

}  // namespace

GdkPixbuf* make_arrow_glyph(ArrowDirection direction) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, glyph_size, glyph_size);
    if (!pixbuf) return nullptr;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    constexpr int samples = 4;
    for (int py = 0; py < glyph_size; ++py) {
        for (int px = 0; px < glyph_size; ++px) {
            int covered = 0;
            int face = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    double x = px + (sx + 0.5) / samples;
                    const double y = py + (sy + 0.5) / samples;
                    if (direction == ArrowDirection::left) x = glyph_size - x;
                    const double d = inside_right_arrow(x, y);
                    if (d > 0) ++covered;
                    if (d > 1.5) ++face;  // everything but a 1.5-pixel outline
                }
            }
            guchar* p = pixels + py * stride + px * 4;
            // Outline #1E6B1E, face #3CB43C, blended by how much of the pixel the face covers.
            const double f = covered ? static_cast<double>(face) / covered : 0.0;
            p[0] = static_cast<guchar>(0x1E + f * (0x3C - 0x1E));
            p[1] = static_cast<guchar>(0x6B + f * (0xB4 - 0x6B));
            p[2] = static_cast<guchar>(0x1E + f * (0x3C - 0x1E));
            p[3] = static_cast<guchar>(255 * covered / (samples * samples));
        }
    }
    return pixbuf;
}

}  // namespace flintwise
