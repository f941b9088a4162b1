// Tests of Settings.ini on disk (Win32SettingsFile), run under wine in a folder of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/settings_file.h"

namespace flintwise::win {
namespace {

using State = SettingsFile::State;
using Encoding = SettingsFile::Encoding;

// The system's conversions under an ANSI code page of the test's choosing.
UINT stand_in_ansi_code_page = 1252;
UINT WINAPI stand_in_acp() { return stand_in_ansi_code_page; }
const CodePageApi real_conversions{&MultiByteToWideChar, &WideCharToMultiByte, &stand_in_acp};

// Stand-ins for the conversions that refuse what Windows' documentation of WideCharToMultiByte
// and MultiByteToWideChar refuses (wine accepts arguments that Windows refuses), then convert
// as the system does. The rules are written out here, apart from the code's own lists, so that
// a wrong list there shows.
bool stand_in_refused = false;

bool takes_only_flag_zero(UINT cp) {
    return cp == 42 || cp == 65000 || (cp >= 50220 && cp <= 50222) || cp == 50225 || cp == 50227 ||
           cp == 50229 || (cp >= 57002 && cp <= 57011);
}
// refuse_invalid: the direction's flag that refuses what is not text, which UTF-8 and GB18030
// take alone; WC_ERR_INVALID_CHARS is for them only, MB_ERR_INVALID_CHARS for every code page.
bool flags_allowed(UINT cp, DWORD flags, DWORD refuse_invalid, bool refuse_invalid_elsewhere) {
    if (takes_only_flag_zero(cp)) return flags == 0;
    if (cp == 65001 || cp == 54936) return (flags & ~refuse_invalid) == 0;
    return refuse_invalid_elsewhere || (flags & refuse_invalid) == 0;
}
int refuse(DWORD error) {
    stand_in_refused = true;
    SetLastError(error);
    return 0;
}

int WINAPI strict_to_multi_bytes(UINT cp, DWORD flags, LPCWCH wide, int wide_size, LPSTR out,
                                 int out_size, LPCCH stand_in, LPBOOL used) {
    if (cp == CP_ACP) cp = stand_in_ansi_code_page;
    if (!flags_allowed(cp, flags, WC_ERR_INVALID_CHARS, false)) return refuse(ERROR_INVALID_FLAGS);
    if ((cp == 65000 || cp == 65001) && (stand_in != nullptr || used != nullptr))
        return refuse(ERROR_INVALID_PARAMETER);
    return WideCharToMultiByte(cp, flags, wide, wide_size, out, out_size, stand_in, used);
}

int WINAPI strict_to_wide_chars(UINT cp, DWORD flags, LPCCH text, int size, LPWSTR out, int out_size) {
    if (cp == CP_ACP) cp = stand_in_ansi_code_page;
    if (!flags_allowed(cp, flags, MB_ERR_INVALID_CHARS, true)) return refuse(ERROR_INVALID_FLAGS);
    return MultiByteToWideChar(cp, flags, text, size, out, out_size);
}
const CodePageApi strict_conversions{&strict_to_wide_chars, &strict_to_multi_bytes, &stand_in_acp};

// An ANSI code page the system does not know: every conversion to or from it fails.
UINT WINAPI unknown_acp() { return 12345; }

// A fresh folder per test, removed with everything in it afterwards.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t base[MAX_PATH] = {};
        ASSERT_GT(GetTempPathW(MAX_PATH, base), 0u);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::wstring(base) + L"fw-settings-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  widen(info->name());
        remove_tree(folder_);
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    }
    void TearDown() override { remove_tree(folder_); }

    static std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }
    static std::string utf8(const std::wstring& w) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string s(static_cast<std::size_t>(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
        s.resize(static_cast<std::size_t>(n - 1));
        return s;
    }

    std::wstring Path(const std::wstring& name = L"Settings.ini") const { return folder_ + L"\\" + name; }
    Win32SettingsFile File(const std::wstring& name = L"Settings.ini") const { return Win32SettingsFile(utf8(Path(name))); }
    // Settings.ini as read and written under this ANSI code page.
    Win32SettingsFile FileUnder(UINT ansi_code_page) const {
        stand_in_ansi_code_page = ansi_code_page;
        return Win32SettingsFile(utf8(Path()), real_conversions);
    }

    static void put(const std::wstring& path, const std::string& bytes) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
        CloseHandle(h);
    }
    static std::string get(const std::wstring& path) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return "<none>";
        std::string bytes;
        char buf[4096];
        DWORD n = 0;
        while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
        CloseHandle(h);
        return bytes;
    }
    // The names in a folder, sorted; a temporary file left behind shows here.
    static std::vector<std::wstring> names_in(const std::wstring& folder) {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd{};
        HANDLE f = FindFirstFileW((folder + L"\\*").c_str(), &fd);
        if (f == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring n = fd.cFileName;
            if (n != L"." && n != L"..") names.push_back(n);
        } while (FindNextFileW(f, &fd));
        FindClose(f);
        std::sort(names.begin(), names.end());
        return names;
    }
    static void remove_tree(const std::wstring& path) {
        const DWORD a = GetFileAttributesW(path.c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (a & FILE_ATTRIBUTE_DIRECTORY) {
            for (const std::wstring& n : names_in(path)) remove_tree(path + L"\\" + n);
            RemoveDirectoryW(path.c_str());
        } else {
            DeleteFileW(path.c_str());
        }
    }

    std::wstring folder_;
};

const std::string old_text = "[frmTessel]\r\nFormVersion=0\r\nComPort1_Port=COM3\r\n\r\n";
const std::string new_text = "[frmTessel]\r\nFormVersion=0\r\n\r\n";

TEST_F(SettingsFileTest, MissingFileAndMissingFolderReadAsMissing) {
    for (const std::wstring& name : {std::wstring(L"Settings.ini"), std::wstring(L"no\\such\\Settings.ini")}) {
        const auto c = File(name).Read();
        EXPECT_EQ(c.state, State::missing);
        EXPECT_EQ(c.text, "");
        EXPECT_FALSE(c.read_only);
    }
}

TEST_F(SettingsFileTest, ReadsTheWholeFileByteForByte) {
    // Line ends, blanks, a comment and no line end at the end stay as they are.
    const std::string text = old_text + "; note\r\n  [Other]  \r\nkey = value \r\nlast";
    put(Path(), text);
    const auto c = File().Read();
    EXPECT_EQ(c.state, State::read);
    EXPECT_EQ(c.text, text);
    EXPECT_FALSE(c.read_only);

    put(Path(), "");
    EXPECT_EQ(File().Read().state, State::read);
    EXPECT_EQ(File().Read().text, "");
}

TEST_F(SettingsFileTest, FileIsAnsiTextAndTheProgramsTextIsUtf8) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page here is " << GetACP();
    const std::string utf8_path = "C:\\Users\\Zo\xC3\xAB\\caf\xC3\xA9.hex";  // Zoë, café
    const std::string ansi_path = "C:\\Users\\Zo\xEB\\caf\xE9.hex";
    put(Path(), "[frmTessel]\r\nOpenDialog1_FileName=" + ansi_path + "\r\n");
    EXPECT_EQ(File().Read().text, "[frmTessel]\r\nOpenDialog1_FileName=" + utf8_path + "\r\n");

    ASSERT_TRUE(File().Write("OpenDialog1_FileName=" + utf8_path + "\r\n", Encoding::ansi));
    EXPECT_EQ(get(Path()), "OpenDialog1_FileName=" + ansi_path + "\r\n");  // no byte-order mark
}

// What a file's bytes read as under an ANSI code page, and the bytes its text is written
// back as; a file that cannot be read is never touched.
struct ReadCase {
    const char* name;
    UINT ansi_code_page;
    std::string bytes;
    State state;
    std::optional<std::string> text = std::nullopt;  // as read; unchecked when nullopt
    Encoding encoding = Encoding::ansi;
    std::optional<std::string> written_back = std::nullopt;  // when not the bytes themselves
};

class SettingsFileRead : public SettingsFileTest {
protected:
    void Check(const std::vector<ReadCase>& cases) {
        for (const ReadCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " under code page " + std::to_string(c.ansi_code_page));
            put(Path(), c.bytes);
            Win32SettingsFile file = FileUnder(c.ansi_code_page);
            const auto got = file.Read();
            EXPECT_EQ(got.state, c.state);
            if (c.state != State::read) {
                EXPECT_EQ(got.text, "");
            }
            if (c.text) {
                EXPECT_EQ(got.text, *c.text);
            }
            EXPECT_EQ(got.encoding, c.encoding);
            EXPECT_EQ(get(Path()), c.bytes) << "reading changed the file";
            if (got.state != State::read) continue;
            ASSERT_TRUE(file.Write(got.text, got.encoding));
            EXPECT_EQ(get(Path()), c.written_back.value_or(c.bytes));
        }
    }
};

const std::string mark = "\xEF\xBB\xBF";
const std::string body = "[frmTessel]\r\nComPort1_Port=COM3\r\n";
// A UTF-8 file with one stray Latin-1 byte: mostly UTF-8, so no ANSI reading is right.
const std::string stray_byte = "[frmTessel]\r\nRadioGroupPICFamily_ItemIndex=2\r\n\r\n[Mine]\r\n"
                               "Name=\xC5\x8D\r\nX=\xE9\r\n";

TEST_F(SettingsFileRead, ByteOrderMarks) {
    Check({
        // Saved by an editor that marks UTF-8: the mark goes, the rest is UTF-8.
        {"utf-8 mark", 1252, mark + body, State::read, body, Encoding::utf8},
        {"utf-8 mark, utf-8 text", 1252, mark + "[frmTessel]\r\nOpenDialog1_FileName=caf\xC3\xA9\r\n",
         State::read, "[frmTessel]\r\nOpenDialog1_FileName=caf\xC3\xA9\r\n", Encoding::utf8},
        {"mark alone", 1252, mark, State::read, "", Encoding::utf8},
        {"no mark", 1252, body, State::read, body},
        // A tool that marks a file once more: the marks count as one.
        {"two marks", 1252, mark + mark + body, State::read, body, Encoding::utf8, mark + body},
        {"three marks", 932, mark + mark + mark + body, State::read, body, Encoding::utf8, mark + body},
        // A mark says the rest is UTF-8: read in any other way, the user's UTF-8 would be lost.
        {"utf-8 mark, ansi text", 1252, mark + "[frmTessel]\r\nOpenDialog1_FileName=caf\xE9\r\n",
         State::unreadable},
        {"utf-8 mark, one stray byte", 1252, mark + stray_byte, State::unreadable},
        {"utf-8 mark, one stray byte", 932, mark + stray_byte, State::unreadable},
        {"utf-8 mark, one stray byte", CP_UTF8, mark + stray_byte, State::unreadable},
        {"two marks, one stray byte", 1252, mark + mark + stray_byte, State::unreadable},
        // UTF-16 is no ANSI text: the user's file is left as it is.
        {"utf-16 little-endian", 1252, std::string("\xFF\xFE[\0f\0]\0", 8), State::unreadable},
        {"utf-16 big-endian", 1252, std::string("\xFE\xFF\0[\0f\0]", 8), State::unreadable},
    });
    // Written back in ANSI, the file has no mark.
    ASSERT_TRUE(FileUnder(1252).Write("[frmTessel]\r\nOpenDialog1_FileName=caf\xC3\xA9\r\n", Encoding::ansi));
    EXPECT_EQ(get(Path()), "[frmTessel]\r\nOpenDialog1_FileName=caf\xE9\r\n");
}

TEST_F(SettingsFileRead, AnsiTextIsReadExactlyOrNotAtAll) {
    std::string every_byte;
    for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
    // Saved before the region setting made the ANSI code page UTF-8, or on another system.
    const std::string latin1 = "[frmTessel]\r\nRadioGroupPICFamily_ItemIndex=2\r\n\r\n[Mine]\r\nX=caf\xE9";
    Check({
        // Every byte is text in code page 1252, also those it leaves undefined.
        {"every byte", 1252, every_byte, State::read},
        {"undefined bytes", 1252, "X=\x80\x81\x8D\x8F\x90\x9D\xE9", State::read,
         "X=\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC3\xA9"},
        {"utf-8 text", CP_UTF8, "Name=pr\xC5\x8Dg\r\n", State::read, "Name=pr\xC5\x8Dg\r\n"},
        {"a byte that is no utf-8", CP_UTF8, latin1 + "\r\n", State::unreadable},
        {"shift-jis text", 932, "Name=\x93\xFA\x96\x7B\r\n", State::read,
         "Name=\xE6\x97\xA5\xE6\x9C\xAC\r\n"},
        // A lead byte before a line end, which one reading takes for a pair with it.
        {"a lead byte before CR LF", 932, latin1 + "\r\nY=1\r\n", State::unreadable},
        {"a lead byte before LF", 932, latin1 + "\nY=1\n", State::unreadable},
        {"a lead byte at the end", 932, latin1, State::unreadable},
        // Two codes of one character: written back, it would be the other code.
        {"a character of two codes", 932, "Name=\xED\x40\r\n", State::unreadable},
    });
}

TEST_F(SettingsFileTest, AFileReadAsUtf8IsWrittenBackWhole) {
    // "ō" and "Ł" are beyond every 8-bit code page that has "é".
    const std::string text = "[Mine]\r\nName=\xC5\x8D \xC3\xA9 \xC5\x81\r\n\r\n[frmTessel]\r\n"
                             "OpenDialog1_FileName=C:\\fw\\pr\xC5\x8Dg.hex\r\n";
    const std::string bytes = "\xEF\xBB\xBF" + text;
    put(Path(), bytes);
    Win32SettingsFile file = File();
    const auto read = file.Read();
    ASSERT_EQ(read.encoding, Encoding::utf8);
    EXPECT_EQ(file.StorablePath("C:\\fw\\pr\xC5\x8Dg.hex", read.encoding), "C:\\fw\\pr\xC5\x8Dg.hex")
        << "a UTF-8 file holds every name as it is, no short name needed";
    ASSERT_TRUE(file.Write(read.text, read.encoding));
    EXPECT_EQ(get(Path()), bytes);
    // The largest file counts its mark.
    EXPECT_FALSE(file.Write(std::string(SettingsFile::largest_file - 2, 'a'), Encoding::utf8));
    EXPECT_EQ(get(Path()), bytes);
    // The program's text is UTF-8; one that is not is never written as if it were.
    EXPECT_FALSE(file.Write("Name=\xC5\r\n", Encoding::utf8));
    EXPECT_EQ(get(Path()), bytes);
    EXPECT_EQ(names_in(folder_), std::vector<std::wstring>{L"Settings.ini"});
}

// ---- the code page in use ----------------------------------------------------------------

TEST_F(SettingsFileTest, UnderAUtf8CodePageEveryNameIsStoredExactly) {
    // The region setting "Use Unicode UTF-8 for worldwide language support".
    stand_in_ansi_code_page = CP_UTF8;
    stand_in_refused = false;
    Win32SettingsFile file(utf8(Path()), strict_conversions);
    const std::string name = "C:\\fw\\pr\xC5\x8Dg \xC3\xA9\xC5\x81.hex";  // prōg éŁ.hex
    EXPECT_EQ(file.StorablePath(name, Encoding::ansi), name);
    const std::string text = "[frmTessel]\r\nOpenDialog1_FileName=" + name + "\r\n";
    ASSERT_TRUE(file.Write(text, Encoding::ansi));
    EXPECT_EQ(get(Path()), text) << "the ANSI text is UTF-8 here, without a mark";
    const auto read = file.Read();
    EXPECT_EQ(read.state, State::read);
    EXPECT_EQ(read.text, text);
    EXPECT_FALSE(stand_in_refused) << "a conversion was given arguments Windows refuses";
}

TEST_F(SettingsFileTest, EveryConversionTakesTheArgumentsItsCodePageAllows) {
    // Whether or not this system knows the code page, a call Windows refuses is a fault.
    for (const UINT cp : {1252u, 932u, 874u, 65001u, 54936u, 65000u, 42u, 50220u, 50229u, 57002u, 57011u}) {
        for (const Fit fit : {Fit::substitute, Fit::exactly}) {
            SCOPED_TRACE("code page " + std::to_string(cp) + (fit == Fit::exactly ? ", exactly" : ""));
            stand_in_refused = false;
            (void)to_wide("[frmTessel]\r\nName=abc\r\n", cp, fit, strict_conversions);
            (void)from_wide(L"[frmTessel]\r\nName=pr\x014Dg\r\n", cp, fit, strict_conversions);
            EXPECT_FALSE(stand_in_refused);
        }
    }
}

TEST_F(SettingsFileTest, AFailedConversionLeavesTheFileAsItIs) {
    ASSERT_FALSE(IsValidCodePage(unknown_acp()));
    const CodePageApi unknown{&MultiByteToWideChar, &WideCharToMultiByte, &unknown_acp};
    Win32SettingsFile file(utf8(Path()), unknown);
    put(Path(), old_text);
    EXPECT_EQ(file.Read().state, State::unreadable) << "an empty copy would be written over it";
    EXPECT_FALSE(file.Write(new_text, Encoding::ansi));
    EXPECT_EQ(get(Path()), old_text);
    EXPECT_EQ(names_in(folder_), std::vector<std::wstring>{L"Settings.ini"});
    // UTF-8 needs no code page of the system's.
    EXPECT_TRUE(file.Write(new_text, Encoding::utf8));
    EXPECT_EQ(get(Path()), "\xEF\xBB\xBF" + new_text);
}

TEST_F(SettingsFileTest, ACharacterTheCodePageLacksIsNeverALookAlike) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page here is " << GetACP();
    // "ō" best-fits to "o", "Ł" to "L": either would make another name of the one stored.
    ASSERT_TRUE(File().Write("OpenDialog1_FileName=C:\\pr\xC5\x8Dg\xC5\x81.hex\r\n", Encoding::ansi));
    EXPECT_EQ(get(Path()), "OpenDialog1_FileName=C:\\pr?g?.hex\r\n");
}

TEST_F(SettingsFileTest, StorablePathNamesTheSameFileOrNone) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page here is " << GetACP();
    const std::wstring lookalike = Path(L"prog.hex");
    const std::wstring chosen = Path(L"pr\x014Dg.hex");  // prōg.hex
    put(lookalike, "the other file");
    put(chosen, "the chosen file");
    Win32SettingsFile file = File();

    // A name the code page holds is stored as it is, even where a short name exists.
    const std::string latin = utf8(Path(L"caf\x00E9 long name.hex"));
    put(Path(L"caf\x00E9 long name.hex"), "x");
    EXPECT_EQ(file.StorablePath(latin, Encoding::ansi), latin);
    EXPECT_EQ(file.StorablePath("", Encoding::ansi), "");

    // One it cannot hold goes by the file's short name, which reads back as the same file.
    const std::string stored = file.StorablePath(utf8(chosen), Encoding::ansi);
    EXPECT_NE(stored, utf8(chosen));
    EXPECT_NE(stored, utf8(lookalike));
    ASSERT_TRUE(File().Write("OpenDialog1_FileName=" + stored + "\r\n", Encoding::ansi));
    const std::string read_back = File().Read().text;
    ASSERT_EQ(read_back, "OpenDialog1_FileName=" + stored + "\r\n") << "the short name is ANSI";
    const std::wstring wide(stored.begin(), stored.end());
    EXPECT_EQ(get(wide), "the chosen file");

    // Without a short name (the file is gone), the name is stored with '?', which names no file.
    const std::string gone = utf8(Path(L"g\x014Dne.hex"));
    EXPECT_EQ(file.StorablePath(gone, Encoding::ansi), gone);
    ASSERT_TRUE(File().Write(gone, Encoding::ansi));
    const std::string ansi = get(Path());
    EXPECT_EQ(ansi.substr(ansi.size() - 8), "g?ne.hex");
    const std::wstring as_read(ansi.begin(), ansi.end());
    EXPECT_EQ(GetFileAttributesW(as_read.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsFileTest, WhatIsWrittenCanBeReadBack) {
    // Up to the largest file both ways; one byte more is refused, and the old file stays.
    std::string largest(SettingsFile::largest_file, 'a');
    ASSERT_TRUE(File().Write(largest, Encoding::ansi));
    const auto c = File().Read();
    EXPECT_EQ(c.state, State::read);
    EXPECT_EQ(c.text.size(), largest.size());

    put(Path(), old_text);
    largest.push_back('a');
    EXPECT_FALSE(File().Write(largest, Encoding::ansi));
    EXPECT_EQ(get(Path()), old_text);
    EXPECT_EQ(names_in(folder_), std::vector<std::wstring>{L"Settings.ini"});

    put(Path(), largest);
    EXPECT_EQ(File().Read().state, State::unreadable);
}

TEST_F(SettingsFileTest, ReadOnlyFileIsReportedAndNeverReplaced) {
    put(Path(), old_text);
    ASSERT_TRUE(SetFileAttributesW(Path().c_str(), FILE_ATTRIBUTE_READONLY));
    const auto c = File().Read();
    EXPECT_EQ(c.state, State::read);
    EXPECT_EQ(c.text, old_text);
    EXPECT_TRUE(c.read_only);

    EXPECT_FALSE(File().Write(new_text, Encoding::ansi));
    EXPECT_EQ(get(Path()), old_text);
    EXPECT_NE(GetFileAttributesW(Path().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(names_in(folder_), std::vector<std::wstring>{L"Settings.ini"});
}

TEST_F(SettingsFileTest, FolderNamedSettingsIniIsUnreadableAndStays) {
    ASSERT_TRUE(CreateDirectoryW(Path().c_str(), nullptr));
    put(Path() + L"\\inside.txt", "x");
    EXPECT_EQ(File().Read().state, State::unreadable);
    EXPECT_FALSE(File().Write(new_text, Encoding::ansi));
    EXPECT_EQ(names_in(folder_), std::vector<std::wstring>{L"Settings.ini"});
    EXPECT_EQ(get(Path() + L"\\inside.txt"), "x");
}

TEST_F(SettingsFileTest, FileHeldOpenWithoutSharingIsUnreadable) {
    put(Path(), old_text);
    HANDLE held = CreateFileW(Path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto c = File().Read();
    EXPECT_EQ(c.state, State::unreadable);
    EXPECT_EQ(c.text, "");
    // Nor can it be replaced while it is held: the old file stays whole, no temporary is left.
    EXPECT_FALSE(File().Write(new_text, Encoding::ansi));
    CloseHandle(held);
    EXPECT_EQ(get(Path()), old_text);
    EXPECT_EQ(names_in(folder_), std::vector<std::wstring>{L"Settings.ini"});
}

TEST_F(SettingsFileTest, WriteReplacesTheFileWholeAndLeavesNoTemporary) {
    put(Path(), old_text + old_text + old_text);  // longer than the new text
    put(Path(L"other.txt"), "kept");
    ASSERT_TRUE(File().Write(new_text, Encoding::ansi));
    EXPECT_EQ(get(Path()), new_text);
    EXPECT_EQ(File().Read().text, new_text);
    EXPECT_EQ(names_in(folder_), (std::vector<std::wstring>{L"Settings.ini", L"other.txt"}));

    ASSERT_TRUE(File().Write("", Encoding::ansi));
    EXPECT_EQ(get(Path()), "");
}

TEST_F(SettingsFileTest, WriteCreatesTheMissingFolders) {
    ASSERT_TRUE(File(L"a\\b\\Settings.ini").Write(new_text, Encoding::ansi));
    EXPECT_EQ(get(Path(L"a\\b\\Settings.ini")), new_text);
    EXPECT_EQ(names_in(Path(L"a\\b")), std::vector<std::wstring>{L"Settings.ini"});
}

TEST_F(SettingsFileTest, FolderThatCannotBeMadeFailsTheWrite) {
    put(Path(L"blocker"), "a file where the folder should be");
    EXPECT_FALSE(File(L"blocker\\Settings.ini").Write(new_text, Encoding::ansi));
    EXPECT_EQ(get(Path(L"blocker")), "a file where the folder should be");
    EXPECT_EQ(names_in(folder_), std::vector<std::wstring>{L"blocker"});
}

TEST_F(SettingsFileTest, BesideProgramNamesSettingsIniInTheProgramsFolder) {
    wchar_t exe[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    std::wstring expected = exe;
    expected = expected.substr(0, expected.find_last_of(L'\\')) + L"\\Settings.ini";
    EXPECT_EQ(Win32SettingsFile::BesideProgram().Path(), utf8(expected));
}

}  // namespace
}  // namespace flintwise::win
