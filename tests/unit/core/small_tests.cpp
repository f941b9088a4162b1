// Tests of the open test, the file name of a path, path shortening and the version text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/file_name.h"
#include "core/hex_file_test.h"
#include "core/path_shortening.h"
#include "core/version_text.h"
#include "core_fixtures.h"

namespace flintwise {
namespace {

// Every case writes the same one-line record under a new name, so only the name decides the
// result: the extension match ignores case, needs ".hex" as the very end of the name and accepts a
// name that is nothing but ".hex".
TEST(HexFileExists, NamesExtensionsAndKinds) {
    test::TempDir dir;
    struct Case {
        std::string name;
        bool expected;
    };
    const std::vector<Case> files{
        {"prog.hex", true},     {"prog.HEX", true},    {"prog.Hex", true},
        {".hex", true},         {"a.b.hEx", true},     {"prog.hex.txt", false},
        {"prog.he", false},     {"prog", false},       {"prog.hexx", false},
        {"prog.hex ", false},   {"hex", false},
    };
    for (const auto& c : files) {
        dir.write(c.name, ":00000001FF\n");
        EXPECT_EQ(HexFileExists(dir.file(c.name)), c.expected) << "'" << c.name << "'";
    }
    // A folder carrying a hex name must still fail, since only a plain file can be loaded.
    std::filesystem::create_directory(dir.file("x.hex"));
    EXPECT_FALSE(HexFileExists(dir.file("x.hex"))) << "a folder";
    EXPECT_FALSE(HexFileExists(dir.file("missing.hex")));
    EXPECT_FALSE(HexFileExists(""));
    // mkfifo returns 0 on success; the assert keeps the next check from running against a path
    // that was never made.
    ASSERT_EQ(mkfifo(dir.file("pipe.hex").c_str(), 0600), 0);
    EXPECT_FALSE(HexFileExists(dir.file("pipe.hex"))) << "a FIFO is no file to load";
    // The extension is taken from the last component, not from a folder's name.
    std::filesystem::create_directory(dir.file("fw.hex"));
    dir.write("fw.hex/readme", "");
    EXPECT_FALSE(HexFileExists(dir.file("fw.hex/readme")));
}

TEST(FileNamePart, BothSeparatorsEndAFolder) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"C:\\work\\prog.hex", "prog.hex"}, {"C:/work/prog.hex", "prog.hex"},
        {"C:\\a/b\\prog.hex", "prog.hex"},  {"/home/u/x.y/prog", "prog"},
        {"prog.hex", "prog.hex"},           {"C:\\work\\", ""},
        {"", ""},
    };
    // The name is whatever follows the last '\\' or '/', so a path ending in a separator yields
    // empty text and a path without one comes back whole.
    for (const auto& [path, name] : cases) EXPECT_EQ(file_name_part(path), name) << path;
}

TEST(DialogPreset, KeepsTheFolderAndDropsANameTheDialogWouldTakeForAFilter) {
    struct Case {
        std::string path, folder, name;
    };
    const std::vector<Case> cases{
        {"C:\\fw\\prog.hex", "C:\\fw\\", "prog.hex"},
        {"C:\\fw\\pr?g.hex", "C:\\fw\\", ""},
        {"C:\\fw\\pr??g.hex", "C:\\fw\\", ""},
        {"C:\\fw\\*.hex", "C:\\fw\\", ""},
        {"C:/fw/sub\\p?.hex", "C:/fw/sub\\", ""},
        {"\\\\host\\share\\prog.hex", "\\\\host\\share\\", "prog.hex"},
        {"prog.hex", "", "prog.hex"},
        {"pr?g.hex", "", ""},
        {"C:\\fw\\", "C:\\fw\\", ""},
        {"", "", ""},
        // A folder the settings could only hold with "?" exists nowhere; its file name with it.
        {"C:\\f??\\prog.hex", "", ""},
        {"C:\\f*\\sub\\pr?g.hex", "", ""},
    };
    for (const auto& c : cases) {
        // From the cases, the folder keeps everything through the last separator, while a name
        // holding '?' or '*' is emptied.
        const DialogPreset p = dialog_preset(c.path);
        EXPECT_EQ(p.folder, c.folder) << c.path;
        EXPECT_EQ(p.name, c.name) << c.path;
    }
}

// ---------------------------------------------------------------------------------------------
int one_per_char(const std::string& s) { return static_cast<int>(s.size()); }

struct ShortenCase {
    const char* name;
    std::string text;
    int max_width;
    std::string expected;
};
// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const ShortenCase& c, std::ostream* os) { *os << c.name; }

class ShortenPath : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenPath, RemovesAsFewFoldersAsNeeded) {
    const auto& c = GetParam();
    // With one_per_char every character is one unit wide, so max_width counts characters.
    EXPECT_EQ(shorten_path(c.text, c.max_width, one_per_char), c.expected);
}

// At 26 the leading ": C:" gives way to "..." and leaves 3+1+4+1+8+1+8 = 26; at 21 "work" goes too
// (3+1+8+1+8 = 21); at 16 only "...\\prog.hex" (12) fits; below that the bare file name is
// returned even though it is too wide.
const std::string status_text = ": C:\\work\\firmware\\prog.hex";  // 27 characters

// In the forward-slash case, "C:/a/b/prog.hex" is 15 wide; at 14 the result "...\\b/prog.hex" is
// exactly 14, showing the separator after "..." is a backslash while later ones stay as written.
INSTANTIATE_TEST_SUITE_P(
    Widths, ShortenPath,
    ::testing::Values(
        ShortenCase{"FitsExactly", status_text, 27, status_text},
        ShortenCase{"FitsWithRoom", status_text, 500, status_text},
        ShortenCase{"FirstCutTakesPrefixAndDrive", status_text, 26, "...\\work\\firmware\\prog.hex"},
        ShortenCase{"SecondCut", status_text, 21, "...\\firmware\\prog.hex"},
        ShortenCase{"OnlyFileNameLeft", status_text, 16, "...\\prog.hex"},
        ShortenCase{"FileNameAloneEvenIfTooWide", status_text, 3, "prog.hex"},
        ShortenCase{"ForwardSlashesAreFolders", "C:/a/b/prog.hex", 14, "...\\b/prog.hex"},
        ShortenCase{"NoFolderComesBackWhole", "prog.hex", 2, "prog.hex"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortenPathMeasure, UsesTheGivenMeasureNotTheLength) {
    // Wide capitals: "W" costs 10 pixels, every other character 1; the text is 44 wide.
    const auto measure = [](const std::string& s) {
        int w = 0;
        for (char ch : s) w += (ch == 'W') ? 10 : 1;
        return w;
    };
    const std::string text = ": D:\\WWW\\ab\\c.hex";
    EXPECT_EQ(shorten_path(text, measure(text), measure), text);
    // Cutting ": D:" leaves 3+1+30+1+2+1+5 = 43, which just fits; at 42 the costly "WWW" must go,
    // leaving only 12.
    EXPECT_EQ(shorten_path(text, 43, measure), "...\\WWW\\ab\\c.hex");
    EXPECT_EQ(shorten_path(text, 42, measure), "...\\ab\\c.hex");
}

// ---------------------------------------------------------------------------------------------
TEST(VersionText, FourDecimalParts) {
    struct Case {
        std::uint32_t ms, ls;
        const char* text;
    };
    // Each 32-bit word splits into its high and low 16-bit halves, printed in decimal with ms
    // first; for example, 0x0001000A gives "1.10".
    for (const Case& c : {Case{0x0001000A, 0x0000000C, "1.10.0.12"},
                          Case{0x00010000, 0x00000002, "1.0.0.2"}, Case{0, 0, "0.0.0.0"},
                          Case{0xFFFFFFFF, 0xFFFFFFFF, "65535.65535.65535.65535"},
                          Case{0x00020003, 0x00040005, "2.3.4.5"}}) {
        EXPECT_EQ(version_text(c.ms, c.ls), c.text);
    }
}

}  // namespace
}  // namespace flintwise
