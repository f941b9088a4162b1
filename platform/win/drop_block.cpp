// Reading a DROPFILES block within its bounds.
#include "platform/win/drop_block.h"

#include <cstdint>

namespace flintwise::win {

namespace {

// Reads four bytes as a little-endian unsigned value, whatever the host's byte order: bytes 01 00
// 00 00 give 1. The caller must have four readable bytes at p.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Names one after another, each ended by a zero unit, the list ended by an empty name; false
// if the units run out first.
template <typename Unit, typename Read>
bool split_names(std::size_t count, Read unit_at, std::vector<std::basic_string<Unit>>& names) {
    // The name being built. A zero unit while it is empty is the list's end, and nothing after it
    // is read. Units a,0,b,0,0 give "a" and "b" and true, while a,0,b gives only "a" and false,
    // since b is never closed.
    std::basic_string<Unit> name;
    for (std::size_t i = 0; i < count; ++i) {
        const Unit u = unit_at(i);
        if (u != 0) {
            name += u;
        } else if (name.empty()) {
            return true;
        } else {
            names.push_back(std::move(name));
            name.clear();
        }
    }
    return false;
}

}  // namespace

std::optional<DropNames> read_drop_block(const void* block, std::size_t size) {
    // The header must be whole before any of its fields is read.
    if (block == nullptr || size < drop_header_size) return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(block);
    const std::uint32_t offset = le32(bytes);
    // The wide flag is the last of the five four-byte fields, at byte 16 of the 20-byte header.
    const std::uint32_t wide_flag = le32(bytes + 16);
    if (offset < drop_header_size || offset >= size || wide_flag > 1) return std::nullopt;
    const unsigned char* names = bytes + offset;
    const std::size_t length = size - offset;
    DropNames out;
    out.wide = wide_flag == 1;
    if (out.wide) {
        // With size and offset both even, length is even, so length / 2 units cover every byte and
        // index 2 * i + 1 stays inside the block.
        if (size % 2 != 0 || offset % 2 != 0) return std::nullopt;
        auto unit_at = [names](std::size_t i) {
            // Each UTF-16 unit is a little-endian byte pair: bytes 41 00 give u'A'.
            return static_cast<char16_t>(names[2 * i] | names[2 * i + 1] << 8);
        };
        if (!split_names<char16_t>(length / 2, unit_at, out.utf16)) return std::nullopt;
    } else {
        auto unit_at = [names](std::size_t i) { return static_cast<char>(names[i]); };
        if (!split_names<char>(length, unit_at, out.ansi)) return std::nullopt;
    }
    return out;
}

}  // namespace flintwise::win
