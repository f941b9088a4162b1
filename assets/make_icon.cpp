// Draws the program icon (a chip with a download arrow) and writes it as a Windows .ico file.
//
// Build and run natively: g++ -std=c++20 -O2 assets/make_icon.cpp -o make_icon
//                         ./make_icon assets/flintwise.ico
// The file holds 48, 32 and 16 pixel images, each in 256 colours and in 32-bit ARGB.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator<(const Rgba& o) const {
        return std::tie(r, g, b, a) < std::tie(o.r, o.g, o.b, o.a);
    }
};

constexpr Rgba clear{0, 0, 0, 0};
constexpr Rgba body{0x2E, 0x33, 0x3A, 0xFF};
constexpr Rgba body_edge{0x14, 0x17, 0x1B, 0xFF};
constexpr Rgba pin{0xC8, 0xCC, 0xD2, 0xFF};
constexpr Rgba notch{0x5A, 0x62, 0x6C, 0xFF};
constexpr Rgba arrow{0x2B, 0xB5, 0x3C, 0xFF};
constexpr Rgba arrow_edge{0x0F, 0x5C, 0x1A, 0xFF};
constexpr Rgba dot{0xE8, 0x3A, 0x2F, 0xFF};

bool in_rect(double x, double y, double x0, double y0, double x1, double y1) {
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// The arrow: a shaft from the top edge and a head whose tip lands on the chip's middle.
bool in_arrow(double x, double y, double grow) {
    const double cx = 0.5;
    if (in_rect(x, y, cx - 0.09 - grow, 0.0, cx + 0.09 + grow, 0.40)) return true;
    const double top = 0.34 - grow, tip = 0.66 + grow;
    if (y < top || y >= tip) return false;
    const double half = (0.27 + grow) * (tip - y) / (tip - top);
    return std::abs(x - cx) < half;
}

// Colour of the picture at a point of the unit square (0,0 top left).
Rgba sample(double x, double y) {
    const double bx0 = 0.22, by0 = 0.36, bx1 = 0.78, by1 = 0.94;
    if (in_arrow(x, y, 0.0)) return arrow;
    if (in_arrow(x, y, 0.055)) return arrow_edge;
    if (in_rect(x, y, bx0, by0, bx1, by1)) {
        const double e = 0.045;
        if (!in_rect(x, y, bx0 + e, by0 + e, bx1 - e, by1 - e)) return body_edge;
        if (std::hypot(x - (bx0 + 0.12), y - (by1 - 0.12)) < 0.05) return dot;
        if (std::hypot(x - 0.5, y - by0) < 0.10) return notch;
        return body;
    }
    // Four pins on each long side.
    for (int i = 0; i < 4; ++i) {
        const double py = by0 + 0.06 + i * 0.14;
        if (in_rect(x, y, 0.06, py, bx0, py + 0.08)) return pin;
        if (in_rect(x, y, bx1, py, 0.94, py + 0.08)) return pin;
    }
    return clear;
}

using Image = std::vector<Rgba>;  // top-down rows

// The true-colour picture, smoothed by averaging 4 x 4 samples per pixel.
Image render_smooth(int size) {
    Image img(size * size);
    constexpr int n = 4;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    const Rgba c = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size);
                    const double w = c.a / 255.0;
                    r += c.r * w;
                    g += c.g * w;
                    b += c.b * w;
                    a += w;
                }
            Rgba& out = img[py * size + px];
            if (a > 0) {
                out.r = static_cast<std::uint8_t>(std::lround(r / a));
                out.g = static_cast<std::uint8_t>(std::lround(g / a));
                out.b = static_cast<std::uint8_t>(std::lround(b / a));
            }
            out.a = static_cast<std::uint8_t>(std::lround(a / (n * n) * 255));
        }
    return img;
}

// The palette picture: one sample per pixel centre, so it uses the drawing colours only.
Image render_sharp(int size) {
    Image img(size * size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px)
            img[py * size + px] = sample((px + 0.5) / size, (py + 0.5) / size);
    return img;
}

void put16(std::vector<std::uint8_t>& o, unsigned v) {
    o.push_back(v & 0xFF);
    o.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<std::uint8_t>& o, unsigned v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

// The AND mask: 1 bit per pixel, rows bottom-up, each padded to 4 bytes; set = transparent.
void put_mask(std::vector<std::uint8_t>& o, const Image& img, int size) {
    const int stride = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < size; ++x)
            if (img[y * size + x].a < 128) row[x / 8] |= 0x80 >> (x % 8);
        o.insert(o.end(), row.begin(), row.end());
    }
}

void put_header(std::vector<std::uint8_t>& o, int size, int bits, unsigned colours) {
    put32(o, 40);
    put32(o, size);
    put32(o, size * 2);  // the XOR image and the mask
    put16(o, 1);
    put16(o, bits);
    put32(o, 0);
    put32(o, 0);
    put32(o, 0);
    put32(o, 0);
    put32(o, colours);
    put32(o, 0);
}

std::vector<std::uint8_t> encode_argb(const Image& img, int size) {
    std::vector<std::uint8_t> o;
    put_header(o, size, 32, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const Rgba& c = img[y * size + x];
            o.insert(o.end(), {c.b, c.g, c.r, c.a});
        }
    put_mask(o, img, size);
    return o;
}

std::vector<std::uint8_t> encode_palette(const Image& img, int size) {
    std::map<Rgba, std::uint8_t> index;
    std::vector<Rgba> palette{Rgba{0, 0, 0, 0}};  // entry 0 under the transparent pixels
    for (const Rgba& c : img) {
        if (c.a < 128) continue;
        const Rgba key{c.r, c.g, c.b, 0xFF};
        if (index.count(key) == 0) {
            index[key] = static_cast<std::uint8_t>(palette.size());
            palette.push_back(key);
        }
    }
    palette.resize(256);
    std::vector<std::uint8_t> o;
    put_header(o, size, 8, 256);
    for (const Rgba& c : palette) o.insert(o.end(), {c.b, c.g, c.r, 0});
    const int stride = ((size + 3) / 4) * 4;
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const Rgba& c = img[y * size + x];
            o.push_back(c.a < 128 ? 0 : index.at(Rgba{c.r, c.g, c.b, 0xFF}));
        }
        for (int x = size; x < stride; ++x) o.push_back(0);
    }
    put_mask(o, img, size);
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    struct Entry {
        int size;
        int bits;
        std::vector<std::uint8_t> data;
    };
    std::vector<Entry> entries;
    for (int size : {48, 32, 16}) {
        entries.push_back({size, 8, encode_palette(render_sharp(size), size)});
        entries.push_back({size, 32, encode_argb(render_smooth(size), size)});
    }
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, static_cast<unsigned>(entries.size()));
    unsigned offset = 6 + 16 * static_cast<unsigned>(entries.size());
    for (const Entry& e : entries) {
        out.push_back(static_cast<std::uint8_t>(e.size));
        out.push_back(static_cast<std::uint8_t>(e.size));
        out.push_back(0);  // colour count: 0 for 256 and more
        out.push_back(0);
        put16(out, 1);
        put16(out, e.bits);
        put32(out, static_cast<unsigned>(e.data.size()));
        put32(out, offset);
        offset += static_cast<unsigned>(e.data.size());
    }
    for (const Entry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    std::ofstream f(argv[1], std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
