// Tests of the in-memory INI copy: reading rules, duplicates, changes and the written text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ini_file.h"
#include "core_fixtures.h"

namespace flintwise {
namespace {

using ::testing::ElementsAre;
using Entry = IniFile::Entry;

// A file edited by hand: blanks, comments, a line without "=", lines before the first section,
// mixed line ends, a section name and keys in other letter cases.
const std::string hand_edited =
    "stray=before any section\r\n"
    "; a comment before the first section\r\n"
    "  [ frmTessel ]  \r\n"
    "\tComPort1_Port =  COM3 \r\n"
    "; the rate, changed by hand\r\n"
    "\r\n"
    "   \r\n"
    "ComPort1_BaudRate=br115200\n"
    "just some words\r"
    "Path=C:\\a=b\\c.hex\r\n"
    "Empty=\r\n"
    "=no key\r\n"
    "[Extra]\r\n"
    "Mine=1\r\n"
    "[Extra Two]";

TEST(IniRead, TrimsSkipsAndSplitsAtTheFirstEquals) {
    const IniFile ini = IniFile::Parse(hand_edited);
    EXPECT_THAT(ini.Sections(), ElementsAre("frmTessel", "Extra", "Extra Two"));
    EXPECT_EQ(ini.Get("frmTessel", "ComPort1_Port"), "COM3");
    EXPECT_EQ(ini.Get("frmTessel", "ComPort1_BaudRate"), "br115200");
    EXPECT_EQ(ini.Get("frmTessel", "Path"), "C:\\a=b\\c.hex");
    EXPECT_EQ(ini.Get("frmTessel", "Empty"), "");
    EXPECT_EQ(ini.Get("frmTessel", ""), "no key");
    EXPECT_EQ(ini.Get("frmTessel", "stray"), std::nullopt) << "lines before the first section";
    EXPECT_EQ(ini.Get("frmTessel", "just some words"), std::nullopt) << "a line without = names no key";
    EXPECT_EQ(ini.Get("Extra", "Mine"), "1");
    EXPECT_EQ(ini.Get("Missing", "Mine"), std::nullopt);
    EXPECT_TRUE(ini.HasSection("Extra Two"));
    EXPECT_THAT(ini.Keys("Extra Two"), ElementsAre());
    EXPECT_THAT(ini.Keys("frmTessel"),
                ElementsAre(Entry{"ComPort1_Port", "COM3"}, Entry{"ComPort1_BaudRate", "br115200"},
                            Entry{"Path", "C:\\a=b\\c.hex"}, Entry{"Empty", ""},
                            Entry{"", "no key"}));
}

TEST(IniRead, SectionsAndKeysIgnoreLetterCase) {
    const IniFile ini = IniFile::Parse("[FRMTESSEL]\ncomport1_databits=DBSEVEN\n");
    EXPECT_EQ(ini.Get("frmTessel", "ComPort1_DataBits"), "DBSEVEN");
    EXPECT_TRUE(ini.HasSection("FrmTessel"));
    // Only A-Z fold: bytes above 127 compare as they are.
    const IniFile bytes = IniFile::Parse("[\xC4]\nk=1\n");
    EXPECT_TRUE(bytes.HasSection("\xC4"));
    EXPECT_FALSE(bytes.HasSection("\xE4"));
}

TEST(IniRead, TheLastDuplicateCounts) {
    IniFile ini = IniFile::Parse(
        "[S]\nA=first\nOnlyInFirst=1\nA=second\n"
        "[T]\nX=1\n"
        "[s]\nA=third\nB=2\nb=3\n");
    EXPECT_EQ(ini.Get("S", "A"), "third");
    EXPECT_EQ(ini.Get("S", "OnlyInFirst"), std::nullopt) << "the earlier section does not count";
    EXPECT_EQ(ini.Get("S", "B"), "3");
    EXPECT_THAT(ini.Keys("S"), ElementsAre(Entry{"A", "third"}, Entry{"B", "3"}));

    // Writing goes to the last one too; the earlier lines are kept as they were.
    ini.Set("S", "a", "new");
    ini.Set("S", "B", "new B");
    ini.Set("S", "C", "added");
    EXPECT_EQ(ini.Get("S", "A"), "new");
    EXPECT_EQ(ini.Serialize(), test::crlf("[S]\nA=first\nOnlyInFirst=1\nA=second\n\n"
                                          "[T]\nX=1\n\n"
                                          "[s]\nA=new\nB=2\nb=new B\nC=added\n\n"));
}

// A section pasted full by hand: every key once at its first line, the last value counting.
TEST(IniRead, ASectionOfManyKeysListsEachOnce) {
    constexpr int count = 200000;
    std::string text = "[frmTessel\\ComPort1_FlowControl]\n";
    for (int i = 0; i < count; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    for (int i = 0; i < count; i += 1000) text += "KEY" + std::to_string(i) + "=again\n";
    const std::vector<Entry> keys = IniFile::Parse(text).Keys("frmtessel\\comport1_flowcontrol");
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(keys[0], (Entry{"Key0", "again"}));
    EXPECT_EQ(keys[1], (Entry{"Key1", "1"}));
    EXPECT_EQ(keys[count - 1], (Entry{"Key" + std::to_string(count - 1), std::to_string(count - 1)}));
    EXPECT_EQ(keys[2000], (Entry{"Key2000", "again"}));
}

TEST(IniWrite, OneEmptyLineAfterEachSectionAndCommentsDropped) {
    EXPECT_EQ(IniFile::Parse(hand_edited).Serialize(),
              test::crlf("[frmTessel]\n"
                         "ComPort1_Port=COM3\n"
                         "ComPort1_BaudRate=br115200\n"
                         "just some words\n"
                         "Path=C:\\a=b\\c.hex\n"
                         "Empty=\n"
                         "=no key\n"
                         "\n"
                         "[Extra]\n"
                         "Mine=1\n"
                         "\n"
                         "[Extra Two]\n"
                         "\n"));
    EXPECT_EQ(IniFile().Serialize(), "");
}

TEST(IniWrite, KeysKeepTheirPlaceAndNewOnesGoToTheEnd) {
    IniFile ini = IniFile::Parse("[A]\r\nk1=1\r\nK2=2\r\n[B]\r\nx=9\r\n");
    ini.Set("a", "k2", "two");   // in place, with the file's spelling
    ini.Set("A", "k3", "");      // new key, empty value
    ini.Set("C", "first", "c");  // new section after the last
    ini.Set("B", "y", "line\r\nbreak");
    ini.Set("C", "second", "d");
    EXPECT_EQ(ini.Serialize(), test::crlf("[A]\nk1=1\nK2=two\nk3=\n\n"
                                          "[B]\nx=9\ny=line  break\n\n"
                                          "[C]\nfirst=c\nsecond=d\n\n"));
    // What is written reads back the same.
    const IniFile again = IniFile::Parse(ini.Serialize());
    EXPECT_EQ(again.Serialize(), ini.Serialize());
    EXPECT_EQ(again.Get("B", "y"), "line  break");
}

}  // namespace
}  // namespace flintwise
