// The open test, the loader and the file reader on Windows, under wine: names outside ASCII
// reach the file through its wide name, and what is no plain file is refused without blocking.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/hex_file_test.h"
#include "core/intel_hex_loader.h"
#include "core/regular_file.h"

namespace flintwise {
namespace {

namespace fs = std::filesystem;

const std::string small_hex = ":01000000A55A\r\n";

std::string utf8(const std::wstring& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), s.data(), n,
                        nullptr, nullptr);
    return s;
}

class WinFiles : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / (L"flintwise-core-" + std::to_wstring(GetCurrentProcessId()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Writes through the wide name, as any Windows program would; returns the path as UTF-8.
    std::string write(const std::wstring& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return utf8((dir / name).wstring());
    }
};

struct Loaded {
    FlashImage image{7, 7};
    std::int32_t highest = 2;
    std::optional<std::string> error;
    void load(const std::string& path) {
        try {
            load_intel_hex_file(path, 2, LoadTarget{image, highest},
                                ConversionErrorStyle::windows_program, nullptr);
        } catch (const LoadError& e) {
            error = e.what();
        }
    }
};

TEST_F(WinFiles, NamesOutsideAsciiPassTheOpenTestAndLoad) {
    // Latin, Greek, CJK and a character beyond the 16-bit range (a surrogate pair in UTF-16).
    for (const wchar_t* name : {L"pr\u00f6gr\u00e4mm.hex", L"\u03b1\u03b2\u03b3.HEX",
                                    L"\u65e5\u672c\u8a9e \u30d5\u30a1\u30a4\u30eb.hex",
                                    L"\U0001F600.hex"}) {
        const std::string path = write(name, small_hex);
        EXPECT_TRUE(HexFileExists(path)) << path;
        Loaded l;
        l.load(path);
        EXPECT_FALSE(l.error) << *l.error;
        EXPECT_EQ(l.image, FlashImage{0xA5}) << path;
        EXPECT_EQ(read_regular_file(path), small_hex);
    }
}

TEST_F(WinFiles, FolderAndMissingFileChangeNothing) {
    fs::create_directory(dir / L"d\u00e9j\u00e0.hex");
    for (const wchar_t* name : {L"d\u00e9j\u00e0.hex", L"n\u00f6ne.hex"}) {
        const std::string path = utf8((dir / name).wstring());
        EXPECT_FALSE(HexFileExists(path));
        Loaded l;
        l.load(path);
        EXPECT_FALSE(l.error) << *l.error;
        EXPECT_EQ(l.image, (FlashImage{7, 7}));
        EXPECT_EQ(l.highest, 2);
    }
}

// A pipe and a device open at once and would then block or never end: the reader refuses them.
TEST_F(WinFiles, PipeAndDeviceAreNoRegularFiles) {
    const wchar_t pipe_name[] = L"\\\\.\\pipe\\flintwise-core-test";
    const HANDLE server = CreateNamedPipeW(pipe_name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096,
                                           4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (const std::string& path : {utf8(pipe_name), std::string("NUL")}) {
        try {
            read_regular_file(path);
            ADD_FAILURE() << "read " << path;
        } catch (const LoadError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot read file '" + path + "': Not a regular file");
        }
    }
    CloseHandle(server);
}

TEST_F(WinFiles, TextNotUtf8NamesNoFile) {
    const std::string path = utf8(dir.wstring()) + "\\bad\xFF.hex";
    EXPECT_FALSE(HexFileExists(path));
    Loaded l;
    l.load(path);
    EXPECT_FALSE(l.error) << *l.error;
    EXPECT_EQ(l.image, (FlashImage{7, 7}));
}

}  // namespace
}  // namespace flintwise
