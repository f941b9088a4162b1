// Tests of the Intel HEX loader and the flash image: line splitting, the checksum pass, the record
// pass under every family, the state each failure leaves, and files written by real tools.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/flash_image.h"
#include "core/hex_file_test.h"
#include "core/intel_hex_loader.h"
#include "core/regular_file.h"
#include "core_fixtures.h"

namespace flintwise {
namespace {

using test::data_record;
using test::eof_record;
using test::linear_record;
using test::lines;
using test::record;
using test::segment_record;
using Bytes = std::vector<std::uint8_t>;

// The window's image state and what a load did to it.
struct Loaded {
    // This is the image that each load of this struct writes into, starting empty.
    FlashImage image;
    // In the FamilyThree cases this is 8 while the image holds 6 bytes, so it is the end before
    // the every-fourth-byte removal, not the image length.
    std::int32_t highest = 0;
    std::vector<std::string> warnings;

    // Each load gets a fresh LoadTarget referring to this struct's image and highest, so
    // successive loads act on the same state.
    LoadTarget target() { return LoadTarget{image, highest}; }
    void load(std::string_view text, int family,
              ConversionErrorStyle style = ConversionErrorStyle::windows_program,
              const std::string& name = "C:\\work\\prog.hex") {
        // The default name carries a Windows folder, which the warning tests expect to be
        // stripped; warnings are collected in order.
        load_intel_hex_text(text, name, family, target(), style,
                            [this](const std::string& w) { warnings.push_back(w); });
    }
    void load_file(const std::string& path, int family) {
        // File loads use the linux_program wording for conversion errors.
        load_intel_hex_file(path, family, target(), ConversionErrorStyle::linux_program,
                            [this](const std::string& w) { warnings.push_back(w); });
    }
};

// Erased value of byte address p under a family.
std::uint8_t erased(int family, std::size_t p) { return (family == 0 && p % 2 == 1) ? 0x3F : 0xFF; }

// Under family 0 the odd addresses hold 0x3F and the even ones 0xFF, so each little-endian word
// reads 0x3FFF; other families are all 0xFF.
Bytes erased_image(int family, std::size_t length) {
    Bytes b(length);
    for (std::size_t p = 0; p < length; ++p) b[p] = erased(family, p);
    return b;
}

// ---------------------------------------------------------------------------------------------
struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};
// Lets gtest print the case name instead of dumping the struct's bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLines, BreaksAtCrLfCrAndLf) {
    const auto& c = GetParam();
    const auto got = split_lines(c.text);
    ASSERT_EQ(got.size(), c.lines.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.lines[i]) << "line " << i;
}

// CR LF counts as one break but LF CR as two, and a final break adds no empty line; an empty text
// has no lines at all.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitLines,
    ::testing::Values(SplitCase{"Empty", "", {}},
                      SplitCase{"NoBreak", "ab", {"ab"}},
                      SplitCase{"FinalBreakAddsNothing", "ab\n", {"ab"}},
                      SplitCase{"LoneBreak", "\n", {""}},
                      SplitCase{"CrLfIsOneBreak", "a\r\nb\r\n", {"a", "b"}},
                      SplitCase{"LoneCr", "a\rb\r", {"a", "b"}},
                      SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"EmptyLinesCount", "a\r\n\r\n\nb", {"a", "", "", "b"}},
                      SplitCase{"MixedBreaks", "a\rb\nc\r\nd", {"a", "b", "c", "d"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
TEST(FlashImageGrowth, FillsByAddressParityUnderFamilyZeroAndNeverShrinks) {
    // Growing from 3 to 7 bytes fills addresses 3 and 5 with 0x3F and addresses 4 and 6 with 0xFF.
    // The shorter length 4 and the negative length -5 both leave the size at 7.
    FlashImage image{0x11, 0x22, 0x33};
    extend_flash_image(image, 7, 0);
    EXPECT_EQ(image, (Bytes{0x11, 0x22, 0x33, 0x3F, 0xFF, 0x3F, 0xFF}));
    extend_flash_image(image, 4, 0);
    EXPECT_EQ(image.size(), 7u);
    extend_flash_image(image, -5, 0);
    EXPECT_EQ(image.size(), 7u);

    // Every family other than 0, including -1, fills with 0xFF whatever the parity.
    for (int family : {-1, 1, 2, 3, 4}) {
        FlashImage other{0x11};
        extend_flash_image(other, 5, family);
        EXPECT_EQ(other, (Bytes{0x11, 0xFF, 0xFF, 0xFF, 0xFF})) << "family " << family;
    }
}

TEST(FlashImageGrowth, FamilyZeroGapWordReads3FFF) {
    FlashImage image;
    extend_flash_image(image, 8, 0);
    // The even byte 0xFF is the low half and the odd byte 0x3F the high half, so each word is
    // 0x3FFF.
    for (std::size_t p = 0; p < 8; p += 2) EXPECT_EQ(image[p] | (image[p + 1] << 8), 0x3FFF);
}

// The bytes at indexes 3, 7, 11 and so on are dropped. Length 8 keeps 0,1,2,4,5,6 (six bytes);
// length 9 also keeps index 8.
TEST(EveryFourthByte, RemovalKeepsOrderAndLength) {
    const std::vector<std::pair<std::size_t, std::size_t>> lengths{
        {0, 0}, {3, 3}, {4, 3}, {5, 4}, {8, 6}, {9, 7}};
    for (auto [before, after] : lengths) {
        FlashImage image(before);
        for (std::size_t i = 0; i < before; ++i) image[i] = static_cast<std::uint8_t>(i);
        remove_every_fourth_byte(image);
        ASSERT_EQ(image.size(), after) << "length " << before;
        for (std::size_t i = 0; i < after; ++i)
            EXPECT_EQ(image[i], i + i / 3) << "length " << before << " index " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Loads that succeed: the whole image they must leave.
struct ImageCase {
    const char* name;
    int family;
    std::string text;
    Bytes image;
    std::int32_t highest;
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class RecordPass : public ::testing::TestWithParam<ImageCase> {};

TEST_P(RecordPass, BuildsTheImage) {
    const auto& c = GetParam();
    Loaded l;
    l.load(c.text, c.family);
    // A successful load reports nothing through the warning callback.
    EXPECT_TRUE(l.warnings.empty());
    EXPECT_EQ(l.image, c.image);
    EXPECT_EQ(l.highest, c.highest);
}

// Overwrites base from offset at with data; the callers keep data inside base.
Bytes with(Bytes base, std::size_t at, const Bytes& data) {
    std::copy(data.begin(), data.end(), base.begin() + static_cast<std::ptrdiff_t>(at));
    return base;
}

// Traces. The count-4 record carries three data bytes, and its pairs 04 11 22 33 96 sum to 0x100,
// so the checksum passes and 0x96 is stored as the fourth byte. Under family 3, a record at 5
// gives six bytes, and dropping index 3 leaves five while highest stays 6. Types 3, 5 and 7 store
// nothing, yet the data record at 1 still leaves 0xFF at 0.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordPass,
    ::testing::Values(
        ImageCase{"EmptyText", 0, "", {}, 0},
        ImageCase{"OnlyEndOfFile", 2, lines({eof_record}), {}, 0},
        ImageCase{"EmptyFileFamilyThree", 3, "", {}, 0},
        ImageCase{"FamilyZeroFillFollowsAddressParity", 0, lines({data_record(16, {0xAA, 0xBB})}),
                  with(erased_image(0, 18), 16, {0xAA, 0xBB}), 18},
        ImageCase{"FamilyZeroOddStartGaps", 0,
                  lines({data_record(3, {0x01}), data_record(9, {0x02})}),
                  with(with(erased_image(0, 10), 3, {0x01}), 9, {0x02}), 10},
        ImageCase{"FamilyOneFillIsFF", 1, lines({data_record(4, {0x00})}),
                  Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00}, 5},
        ImageCase{"LaterRecordWins", 2,
                  lines({data_record(0, {1, 2, 3, 4}), data_record(1, {9, 8})}),
                  Bytes{1, 9, 8, 4}, 4},
        ImageCase{"LowerRecordLaterKeepsLength", 2,
                  lines({data_record(6, {7, 7}), data_record(0, {5})}),
                  Bytes{5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 7, 7}, 8},
        ImageCase{"CountZeroGrowsWithErasedBytes", 0,
                  lines({data_record(1, {0x42}), data_record(6, {})}),
                  with(erased_image(0, 6), 1, {0x42}), 6},
        ImageCase{"CountZeroBelowEndChangesNothing", 2,
                  lines({data_record(0, {1, 2, 3}), data_record(1, {})}), Bytes{1, 2, 3}, 3},
        ImageCase{"DataAfterEndOfFileLoads", 2, lines({eof_record, data_record(0, {0x10})}),
                  Bytes{0x10}, 1},
        ImageCase{"EmptyLinesSkipped", 2,
                  "\r\n" + data_record(0, {0x01}) + "\r\n\r\n" + data_record(1, {0x02}),
                  Bytes{1, 2}, 2},
        ImageCase{"FirstCharacterNeverExamined", 2,
                  lines({record(0, 0, {0xC0, 0xDE}, 'x'), record(0, 2, {0x01}, ' ')}),
                  Bytes{0xC0, 0xDE, 0x01}, 3},
        ImageCase{"LowerCaseDigits", 2, ":04000000deadbeefc4\n", Bytes{0xDE, 0xAD, 0xBE, 0xEF}, 4},
        ImageCase{"StartAndOtherTypesIgnored", 2,
                  lines({record(3, 0, {0x12, 0x34, 0x56, 0x78}),
                         record(5, 0, {0x00, 0x01, 0x00, 0x00}), record(7, 0x10, {0x01}),
                         data_record(1, {0xAB})}),
                  Bytes{0xFF, 0xAB}, 2},
        ImageCase{"CountOneTooManyStoresChecksumByte", 2, ":0400000011223396\n",
                  Bytes{0x11, 0x22, 0x33, 0x96}, 4},
        ImageCase{"EvenLengthLineLastDigitAlone", 2,
                  // The pairs sum to 0xF2; the single last digit E makes 0x100.
                  ":02000000A050E\n", Bytes{0xA0, 0x50}, 2},
        ImageCase{"FamilyThreeRemovesEveryFourth", 3,
                  lines({data_record(0, {0, 1, 2, 3, 4, 5, 6, 7})}), Bytes{0, 1, 2, 4, 5, 6}, 8},
        ImageCase{"FamilyThreeRemovesFromGapsToo", 3, lines({data_record(5, {0xAA})}),
                  Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xAA}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Where the start address falls against the family limits, and how upper addresses move it.
struct PlacementCase {
    const char* name;
    int family;
    std::string text;
    std::size_t length;                   // image length after the load
    // When this is empty, the record must have been dropped, and only the length is checked.
    std::optional<std::size_t> stored_at; // where the record's first byte 0x5A landed
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, LimitsAndUpperAddresses) {
    const auto& c = GetParam();
    Loaded l;
    l.load(c.text, c.family);
    ASSERT_EQ(l.image.size(), c.length);
    if (c.stored_at) {
        EXPECT_EQ(l.image[*c.stored_at], 0x5A);
        // Every other byte is erased: the record landed nowhere else.
        std::size_t marks = 0;
        // at() fills every byte after the first with 0x00, so exactly one 0x5A shows the record
        // landed only where expected.
        for (auto b : l.image) marks += (b == 0x5A);
        EXPECT_EQ(marks, 1u);
    }
}

// Splits the address into a linear record for the upper 16 bits and a data record for the lower
// 16. For example, at(0x2FFFFF, 2) gives upper 0x002F and a two-byte record at 0xFFFF ending at
// 0x300001.
std::string at(std::uint32_t address, std::size_t count = 1) {
    Bytes data(count, 0x00);
    data[0] = 0x5A;
    return lines({linear_record(static_cast<std::uint16_t>(address >> 16)),
                  data_record(static_cast<std::uint16_t>(address & 0xFFFF), data)});
}

// The limits: family 0 refuses a start at 0x400E but keeps a 16-byte record from 0x4000 whole
// (length 0x4010 = 16400), and family 1 refuses 0x300000. A segment value is multiplied by 16:
// 0x1234 * 16 + 0x10 = 0x12350, and 0x400 * 16 + 0xE = 0x400E, which family 0 drops.
INSTANTIATE_TEST_SUITE_P(
    Families, Placement,
    ::testing::Values(
        PlacementCase{"P16BelowLimit", 0, at(0x400D), 0x400E, 0x400D},
        PlacementCase{"P16AtLimitDropped", 0, at(0x400E), 0, std::nullopt},
        PlacementCase{"P16RecordCrossingLimitStoredWhole", 0, at(0x4000, 16), 16400, 0x4000},
        PlacementCase{"P18BelowLimit", 1, at(0x2FFFFF, 2), 0x300001, 0x2FFFFF},
        PlacementCase{"P18AtLimitDropped", 1, at(0x300000), 0, std::nullopt},
        // The removal shifts the byte at 0x7FEFFC left by 0x7FEFFC / 4.
        PlacementCase{"DsPicBelowLimit", 3, at(0x7FEFFC, 4), 0x7FF000 - 0x7FF000 / 4,
                      0x7FEFFC - 0x7FEFFC / 4},
        PlacementCase{"DsPicAtLimitDropped", 3, at(0x7FF000), 0, std::nullopt},
        PlacementCase{"P24AnyAddress", 2, at(0x01000000), 0x01000001, 0x01000000},
        PlacementCase{"AvrAnyAddress", 4, at(0x00900000), 0x00900001, 0x00900000},
        PlacementCase{"NoEntryAnyAddress", -1, at(0x00900000), 0x00900001, 0x00900000},
        PlacementCase{"LinearAddressMovesRecord", 2, at(0x10000, 3), 0x10003, 0x10000},
        PlacementCase{"LinearAddressDroppedUnderP16", 0, at(0x10000, 3), 0, std::nullopt},
        PlacementCase{"SegmentAddressTimesSixteen", 2,
                      lines({segment_record(0x1234), data_record(0x0010, {0x5A})}),
                      0x12350 + 1, 0x12350},
        PlacementCase{"SegmentReplacesLinear", 2,
                      lines({linear_record(0x0005), segment_record(0x0001), data_record(2, {0x5A})}),
                      0x13, 0x12},
        PlacementCase{"LinearReplacesSegment", 2,
                      lines({segment_record(0x1000), linear_record(0x0002), data_record(2, {0x5A})}),
                      0x20003, 0x20002},
        PlacementCase{"UpperAddressKeptAcrossRecords", 2,
                      lines({linear_record(0x0001), eof_record, data_record(0, {0x00}),
                             data_record(4, {0x5A})}),
                      0x10005, 0x10004},
        PlacementCase{"SegmentLimitCompared", 0,
                      lines({segment_record(0x0400), data_record(0x000E, {0x5A})}), 0,
                      std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
TEST(ChecksumPass, WarningTextNamesLineAndFileWithoutFolder) {
    const std::string text = lines({data_record(0, {1}), "", ":0100000001FF"});
    // The name is stripped to prog.hex whether the folder uses backslashes, slashes or is absent.
    for (const std::string name : {"C:\\work\\prog.hex", "/home/u/fw/prog.hex", "prog.hex"}) {
        Loaded l;
        l.load(text, 2, ConversionErrorStyle::windows_program, name);
        ASSERT_EQ(l.warnings.size(), 1u);
        EXPECT_EQ(l.warnings[0],
                  "CRC check failed. Invalid CRC at line 2 in file 'prog.hex'.\r\n"
                  "No data will be loaded.");
    }
}

struct ChecksumCase {
    const char* name;
    std::string text;
    std::size_t line;
};
void PrintTo(const ChecksumCase& c, std::ostream* os) { *os << c.name; }

class ChecksumFailure : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(ChecksumFailure, RejectsWholeFileAfterEarlierLoad) {
    const auto& c = GetParam();
    Loaded l;
    // An earlier load fills three bytes, so the test can show the failed load emptying them.
    l.load(lines({data_record(0, {1, 2, 3})}), 2);
    ASSERT_EQ(l.image.size(), 3u);
    l.load(c.text, 2);
    ASSERT_EQ(l.warnings.size(), 1u);
    EXPECT_NE(l.warnings[0].find("at line " + std::to_string(c.line) + " in file"),
              std::string::npos)
        << l.warnings[0];
    // A checksum failure empties the image and resets highest even though no record of the failing
    // text was used.
    EXPECT_TRUE(l.image.empty());
    EXPECT_EQ(l.highest, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChecksumFailure,
    ::testing::Values(
        ChecksumCase{"FirstLine", lines({":0100000001FF", data_record(1, {2})}), 0},
        ChecksumCase{"AfterGoodRecordsAndEmptyLines",
                     lines({data_record(0, {1}), "", "", data_record(1, {2}), ":00000000FF"}), 4},
        ChecksumCase{"AfterEndOfFile", lines({data_record(0, {1}), eof_record, ":01"}), 2},
        ChecksumCase{"FirstBadLineReportedLaterUnexamined",
                     lines({data_record(0, {1}), ":02", ":zz"}), 1},
        ChecksumCase{"EvenLengthLastDigit", ":0000000000F\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Both passes count lines as the break styles cut them: the same lines under LF, CR, CR LF and
// a mix name the same line in the checksum warning and in the record pass's error.
TEST(LineNumbers, SameUnderEveryBreakStyle) {
    // The bad line is index 3. In the record lines, upper address 0x8000 makes the data record at
    // index 4 start at 0x80000000.
    const std::vector<std::string> checksum_lines{data_record(0, {1}), "", "", ":00000000FF"};
    const std::vector<std::string> record_lines{data_record(0, {1}), "", linear_record(0x8000),
                                                "", data_record(0, {2})};
    for (const std::string br : {"\n", "\r", "\r\n", "mixed"}) {
        const auto join = [&](const std::vector<std::string>& ls) {
            static const char* const mix[] = {"\n", "\r", "\r\n"};
            std::string text;
            for (std::size_t i = 0; i < ls.size(); ++i)
                text += ls[i] + (br == "mixed" ? std::string(mix[i % 3]) : br);
            return text;
        };
        Loaded l;
        l.load(join(checksum_lines), 2);
        ASSERT_EQ(l.warnings.size(), 1u) << br;
        EXPECT_NE(l.warnings[0].find("at line 3 in file"), std::string::npos) << l.warnings[0];
        try {
            l.load(join(record_lines), 2);
            ADD_FAILURE() << "no error";
        } catch (const LoadError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Record at line 4 lies beyond the 2 GB the flash image can hold.");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Conversion failures: the text raised, in both programs' words, and the image left behind.
struct ConversionCase {
    const char* name;
    int family;
    std::string text;
    std::string field;   // what follows "$" in the message
    Bytes image;         // what the failed load leaves
};
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class ConversionFailure : public ::testing::TestWithParam<ConversionCase> {};

// Only the wording differs between the two styles: Windows quotes with single quotes and says "not
// a valid integer value", Linux quotes with double quotes and says "an invalid integer".
TEST_P(ConversionFailure, RaisesParserTextAndLeavesImage) {
    const auto& c = GetParam();
    const std::pair<ConversionErrorStyle, std::string> styles[] = {
        {ConversionErrorStyle::windows_program, "'$" + c.field + "' is not a valid integer value"},
        {ConversionErrorStyle::linux_program, "\"$" + c.field + "\" is an invalid integer"},
    };
    for (const auto& [style, expected] : styles) {
        Loaded l;
        // Ten bytes from an earlier load show that every failing load has discarded them,
        // whichever pass failed.
        l.load(lines({data_record(0, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9})}), 2);  // an earlier load
        try {
            l.load(c.text, c.family, style);
            ADD_FAILURE() << "no error raised";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        // A conversion failure is raised, never reported as a checksum warning.
        EXPECT_TRUE(l.warnings.empty());
        EXPECT_EQ(l.image, c.image);
    }
}

// In "TwoBlanks" the first blank is skipped as the start character, and the remaining blank is the
// odd last digit, so the field is a single blank. In "DataBeyondLine" the pairs 04 00 01 00 11 22
// C8 sum to 0x100, so the checksum pass lets the line through to the record pass.
INSTANTIATE_TEST_SUITE_P(
    Fields, ConversionFailure,
    ::testing::Values(
        // Checksum pass: any non-digit fails, the image is already empty.
        ConversionCase{"NonHexInPair", 2, lines({data_record(0, {1}), ":1G"}), "1G", {}},
        ConversionCase{"TwoBlanks", 2, lines({data_record(0, {1}), "  "}), " ", {}},
        ConversionCase{"TrailingBlank", 2, data_record(0, {1}) + " \n", " ", {}},
        ConversionCase{"SignInPair", 2, ":+1\n", "+1", {}},
        // Record pass: fields wholly past the line's end; earlier records stay.
        ConversionCase{"OneBlankLine", 2, lines({data_record(0, {1}), " "}), "", Bytes{1}},
        ConversionCase{"ShortLineHasNoType", 2, lines({data_record(0, {1}), ":00"}), "", Bytes{1}},
        ConversionCase{"LinearRecordWithoutValue", 2,
                       lines({data_record(0, {1}), ":FC000004", data_record(1, {2})}), "", Bytes{1}},
        ConversionCase{"SegmentRecordWithoutValue", 2, lines({":FE000002"}), "", {}},
        // Count 4 at address 1, two data bytes and the checksum present: grown to the record's
        // end first, with the bytes present stored; no removal under family 3 after a failure.
        ConversionCase{"DataBeyondLine", 3, lines({data_record(0, {1}), ":040001001122C8"}), "",
                       Bytes{0x01, 0x11, 0x22, 0xC8, 0xFF}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
TEST(BeyondImage, UnlimitedFamiliesEndWithLineNamed) {
    // In the first text, upper 0x8000 puts the record at 0x80000000. In the second, upper 0x7FFF
    // with address 0xFFFF starts at 0x7FFFFFFF, and its one byte ends at 0x80000000. Both records
    // are index 3, counting the empty line.
    const std::vector<std::string> texts{
        lines({data_record(0, {1}), "", linear_record(0x8000), data_record(0, {0x5A})}),
        lines({data_record(0, {1}), "", linear_record(0x7FFF), data_record(0xFFFF, {0x5A})}),
    };
    for (int family : {2, 4, -1}) {
        for (const auto& text : texts) {
            Loaded l;
            try {
                l.load(text, family);
                ADD_FAILURE() << "no error, family " << family;
            } catch (const LoadError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Record at line 3 lies beyond the 2 GB the flash image can hold.");
            }
            // The error comes before the record changes anything: the first record and highest 1
            // remain.
            EXPECT_EQ(l.image, Bytes{1});
            EXPECT_EQ(l.highest, 1);
        }
    }
}

TEST(BeyondImage, LimitedFamiliesDropSuchRecords) {
    // Under families 0, 1 and 3 such an address is past the family limit, so the record is dropped
    // without an error.
    for (int family : {0, 1, 3}) {
        Loaded l;
        EXPECT_NO_THROW(l.load(lines({linear_record(0xFFFF), data_record(0xFFFF, {0x5A})}), family));
        EXPECT_TRUE(l.image.empty());
    }
}

// ---------------------------------------------------------------------------------------------
class LoaderFiles : public ::testing::Test {
protected:
    test::TempDir dir;
    Loaded l;

    // Every test in this fixture starts from an image of two 7s with highest 2.
    void SetUp() override {
        l.load(lines({data_record(0, {7, 7})}), 2);
    }
    void expect_untouched() {
        EXPECT_EQ(l.image, (Bytes{7, 7}));
        EXPECT_EQ(l.highest, 2);
        EXPECT_TRUE(l.warnings.empty());
    }
};

TEST_F(LoaderFiles, MissingPathOrFolderChangesNothing) {
    // A folder named like a hex file, a missing file and an empty path all return without an error
    // and without touching the image.
    std::filesystem::create_directory(dir.file("folder.hex"));
    for (const std::string& p : {dir.file("missing.hex"), dir.file("folder.hex"), std::string()}) {
        EXPECT_NO_THROW(l.load_file(p, 2)) << p;
        expect_untouched();
    }
}

TEST_F(LoaderFiles, ReadsFileAndNamesItInWarning) {
    const auto good = dir.write("good.hex", lines({data_record(1, {0x10, 0x20}), eof_record}));
    l.load_file(good, 2);
    EXPECT_EQ(l.image, (Bytes{0xFF, 0x10, 0x20}));
    EXPECT_EQ(l.highest, 3);

    const auto bad = dir.write("Bad File.HEX", "\r\n:00000001FE\r\n");
    l.load_file(bad, 2);
    ASSERT_EQ(l.warnings.size(), 1u);
    EXPECT_EQ(l.warnings[0], "CRC check failed. Invalid CRC at line 1 in file 'Bad File.HEX'.\r\n"
                             "No data will be loaded.");
    EXPECT_TRUE(l.image.empty());
}

// These paths open or exist but cannot be read. The load empties the image and then raises with
// the system's reason.
TEST_F(LoaderFiles, UnreadableFilesRaiseWithReasonAfterEmptying) {
    const std::string fifo = dir.file("pipe.hex");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    // Reading /proc/self/mem at offset 0 fails with an I/O error: an open file that cannot be read.
    for (const Case& c : {Case{fifo, "Not a regular file"},
                          Case{"/proc/self/mem", "Input/output error"}}) {
        // This reloads the two 7s, since the previous case emptied the image.
        SetUp();
        try {
            l.load_file(c.path, 2);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const LoadError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot read file '" + c.path + "': " + c.reason);
        }
        EXPECT_TRUE(l.image.empty());
        EXPECT_EQ(l.highest, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Every kind of thing a path can name, through the open test, the loader and the file reader.
// Nothing here may block: a FIFO opened for reading without a writer would wait forever.
enum class Load { loads, untouched, not_regular };

struct PathKind {
    const char* name;
    // Makes the thing in dir; returns its path.
    std::string (*make)(const test::TempDir& dir);
    // This is what HexFileExists must answer for the path.
    bool passes_open_test;
    Load load;
    // The reader sees through links as the loader does: a dangling link reads as a missing file.
    const char* read_reason;  // what read_regular_file names; nullptr when it reads the file
};
void PrintTo(const PathKind& c, std::ostream* os) { *os << c.name; }

const std::string small_hex = lines({data_record(0, {0xA5})});

// Throws instead of returning a path that names nothing.
std::string make_fifo(const test::TempDir& dir, const std::string& name) {
    const std::string p = dir.file(name);
    if (mkfifo(p.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return p;
}
// The target need not exist; the dangling link case relies on this.
std::string make_link(const test::TempDir& dir, const std::string& target, const std::string& name) {
    const std::string p = dir.file(name);
    std::filesystem::create_symlink(target, p);
    return p;
}

// Only regular files, or links to them, pass the open test. Folders and missing targets leave the
// image alone. FIFOs, devices and links to them fail the open test, yet the load still empties the
// image and raises.
const PathKind path_kinds[] = {
    {"RegularFile", [](const test::TempDir& d) { return d.write("f.hex", small_hex); }, true,
     Load::loads, nullptr},
    // Paths are UTF-8; on Linux any other bytes pass unchanged as well.
    {"NameOutsideAscii",
     [](const test::TempDir& d) { return d.write("pr\xC3\xB6g \xE6\x97\xA5.hex", small_hex); },
     true, Load::loads, nullptr},
    {"NameNotUtf8", [](const test::TempDir& d) { return d.write("bad\xFF.hex", small_hex); }, true,
     Load::loads, nullptr},
    {"Folder",
     [](const test::TempDir& d) {
         std::filesystem::create_directory(d.file("d.hex"));
         return d.file("d.hex");
     },
     false, Load::untouched, "Not a regular file"},
    {"Missing", [](const test::TempDir& d) { return d.file("none.hex"); }, false, Load::untouched,
     "No such file or directory"},
    {"Fifo", [](const test::TempDir& d) { return make_fifo(d, "p.hex"); }, false,
     Load::not_regular, "Not a regular file"},
    {"Device", [](const test::TempDir&) { return std::string("/dev/null"); }, false,
     Load::not_regular, "Not a regular file"},
    {"LinkToFile",
     [](const test::TempDir& d) { return make_link(d, d.write("t.hex", small_hex), "l.hex"); },
     true, Load::loads, nullptr},
    {"LinkToFolder",
     [](const test::TempDir& d) {
         std::filesystem::create_directory(d.file("t"));
         return make_link(d, d.file("t"), "l.hex");
     },
     false, Load::untouched, "Not a regular file"},
    {"LinkToFifo", [](const test::TempDir& d) { return make_link(d, make_fifo(d, "t"), "l.hex"); },
     false, Load::not_regular, "Not a regular file"},
    {"LinkToDevice", [](const test::TempDir& d) { return make_link(d, "/dev/null", "l.hex"); },
     false, Load::not_regular, "Not a regular file"},
    {"DanglingLink", [](const test::TempDir& d) { return make_link(d, d.file("gone"), "l.hex"); },
     false, Load::untouched, "No such file or directory"},
};

class PathKinds : public ::testing::TestWithParam<PathKind> {
protected:
    test::TempDir dir;

    // Runs step on a thread of its own; should it block, a writer opened on every FIFO of the
    // folder lets it go, and the test fails.
    template <typename Step>
    void without_blocking(Step step) {
        // A blocking step must not hang the test run, so the step runs on its own thread and is
        // given 20 seconds.
        auto done = std::async(std::launch::async, step);
        // get() rethrows anything the step let escape.
        if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return done.get();
        ADD_FAILURE() << "blocked";
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            // A non-blocking open for writing succeeds only when a reader is waiting, which here
            // is the blocked step; closing it at once gives that reader end of file. The future's
            // destructor then waits for the thread to finish.
            if (e.is_fifo()) ::close(::open(e.path().c_str(), O_WRONLY | O_NONBLOCK));
        }
    }
};

TEST_P(PathKinds, OpenTestLoaderAndReaderAgree) {
    const PathKind& c = GetParam();
    const std::string path = c.make(dir);
    // The open test is checked on its own, before any load.
    EXPECT_EQ(HexFileExists(path), c.passes_open_test);

    Loaded l;
    // Preloading two 7s tells "untouched" apart from "emptied".
    l.load(lines({data_record(0, {7, 7})}), 2);
    std::optional<std::string> error;
    without_blocking([&] {
        try {
            l.load_file(path, 2);
        } catch (const LoadError& e) {
            error = e.what();
        }
    });
    switch (c.load) {
        case Load::loads:
            // The streamed *error is evaluated only when the expectation fails, which is exactly
            // when error holds a value.
            EXPECT_FALSE(error) << *error;
            EXPECT_EQ(l.image, Bytes{0xA5});
            break;
        case Load::untouched:
            EXPECT_FALSE(error) << *error;
            EXPECT_EQ(l.image, (Bytes{7, 7}));
            EXPECT_EQ(l.highest, 2);
            break;
        case Load::not_regular:
            // A FIFO or device fails the open test, but the load still clears the image before
            // refusing.
            EXPECT_EQ(error, "Cannot read file '" + path + "': Not a regular file");
            EXPECT_TRUE(l.image.empty());
            EXPECT_EQ(l.highest, 0);
            break;
    }

    // The reader checks what it opened, whatever the path looked like before.
    std::optional<std::string> read_error;
    std::string text;
    without_blocking([&] {
        try {
            text = read_regular_file(path);
        } catch (const LoadError& e) {
            read_error = e.what();
        }
    });
    if (c.read_reason == nullptr) {
        EXPECT_FALSE(read_error) << *read_error;
        EXPECT_EQ(text, small_hex);
    } else {
        EXPECT_EQ(read_error, "Cannot read file '" + path + "': " + c.read_reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PathKinds, ::testing::ValuesIn(path_kinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The file passes the open test and is then replaced by a FIFO before the load opens it.
TEST_F(PathKinds, FileSwappedForFifoAfterTheOpenTestIsRefusedWithoutBlocking) {
    // The file passes the open test, and then rename swaps a FIFO into its place. A load that
    // trusted the earlier test would block opening the FIFO for reading.
    const std::string path = dir.write("prog.hex", small_hex);
    ASSERT_TRUE(HexFileExists(path));
    const std::string fifo = make_fifo(dir, "swap");
    ASSERT_EQ(std::rename(fifo.c_str(), path.c_str()), 0);
    Loaded l;
    std::optional<std::string> error;
    without_blocking([&] {
        try {
            l.load_file(path, 2);
        } catch (const LoadError& e) {
            error = e.what();
        }
    });
    EXPECT_EQ(error, "Cannot read file '" + path + "': Not a regular file");
    EXPECT_TRUE(l.image.empty());
}

// A growth that the memory cannot hold raises bad_alloc and keeps the image as it was.
TEST(LoaderMemory, ExhaustedMemoryKeepsImage) {
#if defined(__SANITIZE_ADDRESS__)
    // An address-space limit would also cap the sanitizer's shadow mapping, so the test is skipped
    // under the address sanitizer.
    GTEST_SKIP() << "an address-space limit does not mix with the sanitizer's shadow memory";
#else
    // The limit is set in a child process so the test process keeps its full address space.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The second record needs the image grown to 0x70000000 bytes (1.75 GiB), far more than
        // the 512 MiB allowed.
        rlimit limit{512u << 20, 512u << 20};
        setrlimit(RLIMIT_AS, &limit);
        FlashImage image;
        std::int32_t highest = 0;
        int code = 1;
        try {
            load_intel_hex_text(lines({data_record(0, {1, 2}), linear_record(0x7000),
                                       data_record(0, {3})}),
                                "big.hex", 2, LoadTarget{image, highest},
                                ConversionErrorStyle::windows_program, nullptr);
        } catch (const std::bad_alloc&) {
            // Exit code 0 only when the failed growth left the first record's two bytes exactly as
            // they were.
            code = (image == Bytes{1, 2}) ? 0 : 2;
        } catch (...) {
            code = 3;
        }
        // _exit leaves the child without running the test framework's exit handlers.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no bad_alloc, 2: image changed, 3: other error";
#endif
}

// ---------------------------------------------------------------------------------------------
// Files written by real tools from random bytes load back to exactly those bytes.
struct ToolCase {
    const char* name;
    const char* tool;
    std::string command;  // {in} and {out} are replaced
    std::size_t size;
    std::size_t offset;   // where the tool places the data
    int family;
    // When set, the tool's LF line ends are turned into CR LF before loading.
    bool crlf;
};
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

class RealTools : public ::testing::TestWithParam<ToolCase> {};

// Copies s while replacing each match of from, scanning left to right; text already inserted is
// not searched again.
std::string replace_all(const std::string& s, const std::string& from, const std::string& to) {
    std::string out;
    std::size_t done = 0;
    for (auto p = s.find(from); p != std::string::npos; p = s.find(from, done)) {
        out.append(s, done, p - done).append(to);
        done = p + from.size();
    }
    return out.append(s, done);
}

TEST_P(RealTools, LoadsBackTheBytes) {
    const auto& c = GetParam();
    // command -v runs through the shell, and a missing tool skips the case instead of failing it.
    if (std::system((std::string("command -v ") + c.tool + " >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << c.tool << " is not installed";
    test::TempDir dir;
    // Seeding with the size gives each case the same bytes on every run.
    std::mt19937 random(static_cast<unsigned>(c.size));
    std::string data(c.size, '\0');
    for (auto& ch : data) ch = static_cast<char>(random() & 0xFF);
    const auto in = dir.write("in.bin", data);
    const auto out = dir.file("out.hex");
    const std::string command =
        replace_all(replace_all(c.command, "{in}", "'" + in + "'"), "{out}", "'" + out + "'");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string hex;
    {
        const auto raw = test::read_bytes(out);
        hex.assign(raw.begin(), raw.end());
    }
    if (c.crlf) hex = replace_all(hex, "\n", "\r\n");
    const auto path = dir.write("loaded.hex", hex);

    Loaded l;
    l.load_file(path, c.family);
    EXPECT_TRUE(l.warnings.empty());
    // The expected image is erased bytes up to the offset, then the data. With offset 0x101 under
    // family 0, the gap ends on an odd address, so byte 0x100 is 0xFF.
    Bytes expected = erased_image(c.family, c.offset);
    expected.insert(expected.end(), data.begin(), data.end());
    ASSERT_EQ(l.image.size(), expected.size());
    EXPECT_TRUE(l.image == expected) << "image differs from the tool's input";
    // These families remove nothing, so highest equals the image length.
    EXPECT_EQ(l.highest, static_cast<std::int32_t>(expected.size()));
}

// Sizes or offsets past 0x10000 need upper-address records. The case names say which kinds each
// tool writes; the CR LF variants reuse the same tools.
INSTANTIATE_TEST_SUITE_P(
    Files, RealTools,
    ::testing::Values(
        ToolCase{"SrecCatSmallP16", "srec_cat", "srec_cat {in} -Binary -o {out} -Intel", 9000, 0,
                 0, false},
        ToolCase{"SrecCatOffsetP16", "srec_cat",
                 "srec_cat {in} -Binary -offset 0x101 -o {out} -Intel", 4000, 0x101, 0, true},
        ToolCase{"SrecCatLinearP24", "srec_cat", "srec_cat {in} -Binary -o {out} -Intel", 200000,
                 0, 2, false},
        ToolCase{"SrecCatHighOffsetP24", "srec_cat",
                 "srec_cat {in} -Binary -offset 0x2FFF0 -o {out} -Intel", 70000, 0x2FFF0, 2, true},
        ToolCase{"ObjcopySegmentP24", "objcopy", "objcopy -I binary -O ihex {in} {out}", 100000, 0,
                 2, false},
        ToolCase{"ObjcopySegmentAndLinearP24", "objcopy", "objcopy -I binary -O ihex {in} {out}",
                 1200000, 0, 2, true},
        ToolCase{"ObjcopySmallP16", "objcopy", "objcopy -I binary -O ihex {in} {out}", 16000, 0, 0,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The example program that the README offers for a first upload loads as it says: under family 0
// its configuration word at 0x400E lies beyond the range and is left out.
struct ExampleCase {
    const char* name;
    int family;
    std::size_t length;
};
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class ExampleFile : public ::testing::TestWithParam<ExampleCase> {};

// FLINTWISE_EXAMPLES_DIR comes from the build as a string literal.
const std::string example_hex = std::string(FLINTWISE_EXAMPLES_DIR) + "/blink-pic16.hex";
// These are the first 14 bytes the image must start with under either family.
const Bytes example_program{0x83, 0x16, 0x86, 0x01, 0x83, 0x12, 0x55,
                            0x30, 0x86, 0x00, 0xFF, 0x3A, 0x04, 0x28};

// Under family 0 only the 14 program bytes load. Under family 2 the image runs to 0x4010 and
// includes the configuration word, with the gap between filled with 0xFF.
TEST_P(ExampleFile, LoadsTheProgramWithinTheFamilysRange) {
    const auto& c = GetParam();
    ASSERT_TRUE(HexFileExists(example_hex)) << example_hex;
    Loaded l;
    l.load_file(example_hex, c.family);
    EXPECT_TRUE(l.warnings.empty());
    ASSERT_EQ(l.image.size(), c.length);
    EXPECT_TRUE(std::equal(example_program.begin(), example_program.end(), l.image.begin()));
    if (c.length > 0x400E) {
        // This is the little-endian layout: low byte first at the even address.
        EXPECT_EQ(l.image[0x400E], 0xF1);  // the configuration word 0x3FF1
        EXPECT_EQ(l.image[0x400F], 0x3F);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ExampleFile,
                         ::testing::Values(ExampleCase{"P16", 0, 14},
                                           ExampleCase{"P24", 2, 0x4010}),
                         [](const auto& info) { return std::string(info.param.name); });

// The assembled output must match the shipped file byte for byte, so the two cannot drift apart;
// without gpasm the test is skipped.
TEST(ExampleSource, AssemblesToTheShippedFile) {
    if (std::system("command -v gpasm >/dev/null 2>&1") != 0) GTEST_SKIP() << "gpasm is not installed";
    test::TempDir dir;
    const auto out = dir.file("blink.hex");
    const std::string command = "gpasm -q -o '" + out + "' '" + FLINTWISE_EXAMPLES_DIR +
                                "/blink-pic16.asm' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(test::read_bytes(out), test::read_bytes(example_hex));
}

}  // namespace
}  // namespace flintwise
