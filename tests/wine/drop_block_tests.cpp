// The drop block reader against blocks as the shell builds them and as a hostile sender might.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/drop_block.h"

namespace flintwise::win {
namespace {

using Bytes = std::vector<unsigned char>;

// Writes v little-endian in place, low byte first: 24 becomes 18 00 00 00. The bytes at at to at+3
// must already exist, because the vector is not grown.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Fills in only the two fields the reader checks: the byte offset of the names at byte 0 and the
// wide flag at byte 16. The rest of the header stays zero.
Bytes header(std::uint32_t offset, std::uint32_t wide) {
    Bytes b(drop_header_size, 0);
    put32(b, 0, offset);
    put32(b, 16, wide);
    return b;
}

// A block laid out as the shell lays it out: header, names each ended by a zero, a final zero.
Bytes narrow_block(const std::vector<std::string>& names) {
    // The offset equals the header size, so the names start right after the header.
    Bytes b = header(drop_header_size, 0);
    for (const std::string& n : names) {
        b.insert(b.end(), n.begin(), n.end());
        b.push_back(0);
    }
    // This extra zero is an empty name, and an empty name ends the list.
    b.push_back(0);
    return b;
}

// Each UTF-16 unit goes out low byte first, so u'a' becomes 61 00.
void put_units(Bytes& b, const std::u16string& s) {
    for (char16_t u : s) {
        b.push_back(static_cast<unsigned char>(u & 0xFF));
        b.push_back(static_cast<unsigned char>(u >> 8));
    }
}

Bytes wide_block(const std::vector<std::u16string>& names) {
    Bytes b = header(drop_header_size, 1);
    // Each name gets its own zero unit, and the single zero unit after the loop ends the list.
    for (const std::u16string& n : names) put_units(b, n + u'\0');
    put_units(b, std::u16string(1, u'\0'));
    return b;
}

std::optional<DropNames> read(const Bytes& b) { return read_drop_block(b.data(), b.size()); }

TEST(DropBlock, ReadsTheNamesOfWellFormedBlocks) {
    // The bytes 0x80 and 0x8A must come back unchanged: narrow names are returned as bytes and not
    // decoded.
    const auto narrow = read(narrow_block({"C:\\a.txt", "Z:\\tmp\\b\x80\x8A.hex"}));
    ASSERT_TRUE(narrow.has_value());
    EXPECT_FALSE(narrow->wide);
    EXPECT_EQ(narrow->ansi, (std::vector<std::string>{"C:\\a.txt", "Z:\\tmp\\b\x80\x8A.hex"}));
    EXPECT_TRUE(narrow->utf16.empty());

    const auto wide = read(wide_block({u"Z:\\\u20AC\\a.hex", u"b\u0160\u201C\u201D.hex"}));
    ASSERT_TRUE(wide.has_value());
    EXPECT_TRUE(wide->wide);
    EXPECT_EQ(wide->utf16, (std::vector<std::u16string>{u"Z:\\\u20AC\\a.hex", u"b\u0160\u201C\u201D.hex"}));

    // Names may start further on, and bytes after the end of the list are not read as names.
    Bytes later = header(24, 0);
    // Reading starts at 'x'. The zero after it ends that name, the next zero ends the list, and
    // 'y','z' after it must never be read.
    later.insert(later.end(), {0xEE, 0xEE, 0xEE, 0xEE, 'x', 0, 0, 'y', 'z'});
    const auto l = read(later);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->ansi, std::vector<std::string>{"x"});
}

TEST(DropBlock, AnEmptyListIsValidAndEmpty) {
    // Three empty lists: a narrow one with only its final zero, a wide one with only its final
    // unit, and a narrow one whose first zero already ends the list and whose second zero is never
    // reached.
    for (const Bytes& b : {narrow_block({}), wide_block({}), [] {
             Bytes d = header(drop_header_size, 0);
             d.insert(d.end(), {0, 0});
             return d;
         }()}) {
        const auto names = read(b);
        ASSERT_TRUE(names.has_value());
        EXPECT_TRUE(names->ansi.empty());
        EXPECT_TRUE(names->utf16.empty());
    }
}

TEST(DropBlock, RefusesBlocksWhoseFieldsDoNotFitTheirSize) {
    const Bytes good = narrow_block({"a.hex"});
    const Bytes good_wide = wide_block({u"a.hex"});
    // Takes the block by value, so every case changes its own copy and good stays intact for the
    // next case.
    auto with = [](Bytes b, std::size_t at, std::uint32_t v) {
        put32(b, at, v);
        return b;
    };
    auto cut = [](Bytes b, std::size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    // Each case breaks one rule. The offset points at the end, past it (including the largest
    // signed and unsigned 32-bit values), into the header, or at 0. A terminator is missing, the
    // wide flag is out of range, or the wide list has a misaligned offset, an odd size, or a half
    // unit.
    const struct {
        const char* what;
        Bytes block;
    } cases[] = {
        {"empty block", {}},
        {"shorter than the header", Bytes(drop_header_size - 1, 0)},
        {"header alone", header(drop_header_size, 0)},
        {"offset at the end", with(good, 0, static_cast<std::uint32_t>(good.size()))},
        {"offset past the end", with(good, 0, 0x7FFFFFFF)},
        {"offset far past the end", with(good, 0, 0xFFFFFFFF)},
        {"offset inside the header", with(good, 0, 4)},
        {"offset zero", with(good, 0, 0)},
        {"no final empty name", cut(good, 1)},
        {"last name unterminated", cut(good, 2)},
        {"no zero at all", [] {
             // The name runs to the end of the block with no zero to end it.
             Bytes b = header(drop_header_size, 0);
             b.insert(b.end(), {'a', 'b', 'c'});
             return b;
         }()},
        {"wide flag neither 0 nor 1", with(good, 16, 2)},
        {"wide block of odd size", [&] {
             // One stray byte after a well-formed wide list makes the block's size odd.
             Bytes b = good_wide;
             b.push_back(0);
             return b;
         }()},
        {"wide block at an odd offset", [] {
             // The filler byte brings the list to offset 21. A list of whole units at an odd
             // offset must still be refused.
             Bytes b = header(21, 1);
             b.push_back(0xEE);
             put_units(b, std::u16string{u'a', 0, 0});
             b.push_back(0);
             return b;
         }()},
        {"wide list without its final unit", cut(good_wide, 2)},
        {"wide list ending in half a unit", cut(good_wide, 1)},
        // A narrow reading of a wide block would stop at the first high byte: the flag decides.
        {"narrow names read as wide", with(narrow_block({"ab"}), 16, 1)},
    };
    // Each block must be refused; c.what names the failing case in the test output.
    for (const auto& c : cases) EXPECT_FALSE(read(c.block).has_value()) << c.what;
    // A null pointer is refused even when the given size would cover a header.
    EXPECT_FALSE(read_drop_block(nullptr, 64).has_value());
}

}  // namespace
}  // namespace flintwise::win
