// Times reading and writing a large Settings.ini in the ANSI code page through Win32SettingsFile,
// beside the simplest program that does the same job: one ReadFile and one conversion each way,
// without the check that the text converts back to the same bytes. Prints figures only.
//   win_settings_file_bench [--mb N]     the file's size (16 MB, the largest the program reads)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/settings_file.h"

namespace {

using Clock = std::chrono::steady_clock;
// With five runs, the median is the third of the sorted timings.
constexpr int runs = 5;

// Median milliseconds of the runs of one job.
double median_ms(const std::function<void()>& job) {
    // The timings are sorted and the middle one is taken, so one slow run at either end does not
    // move the figure.
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        job();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// An open failure gives an empty string. The final resize trims the buffer to what ReadFile
// actually read.
std::string read_bytes(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes;
    if (h == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    bytes.resize(got);
    CloseHandle(h);
    return bytes;
}

void write_bytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file. The flush makes the timing include getting the
    // bytes to the disk, not just to the cache.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD n = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    FlushFileBuffers(h);
    CloseHandle(h);
}

std::wstring wide_of(const std::string& bytes, UINT cp) {
    // The first call only measures the length and the second fills the buffer. An empty input
    // makes the first call return 0, so the result is empty.
    const int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return w;
}

std::string bytes_of(const std::wstring& w, UINT cp) {
    const int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mb = 16;
    // The size option is read only when exactly "--mb N" follows the program name; a non-number
    // gives 0.
    if (argc == 3 && std::strcmp(argv[1], "--mb") == 0) mb = std::strtoul(argv[2], nullptr, 10);
    // The size in MB is turned into bytes (16 becomes 16 << 20) and capped at the largest file the
    // class reads.
    const std::size_t size = std::min(mb << 20, flintwise::SettingsFile::largest_file);

    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    // The process id in the folder name keeps concurrent runs from sharing files.
    const std::wstring folder = std::wstring(base) + L"fw-settings-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\Settings.ini";
    const std::wstring plain = folder + L"\\plain.ini";
    char utf8_path[MAX_PATH * 3] = {};
    // Win32SettingsFile takes its path in UTF-8; passing -1 converts the terminator too.
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8_path, sizeof utf8_path, nullptr, nullptr);

    // Keys with Latin-1 letters in their values, so that a quarter of the bytes are above ASCII.
    std::string bytes = "[frmTessel]\r\nFormVersion=0\r\n\r\n[Mine]\r\n";
    // "Caf\xE9" is a separate literal so that the escape ends before the decimal number. The loop
    // stops within 32 bytes of the wanted size.
    for (unsigned i = 0; bytes.size() < size - 32; ++i) bytes += "Caf\xE9" + std::to_string(i) + "=\xE9t\xE9\r\n";
    write_bytes(path, bytes);

    flintwise::win::Win32SettingsFile file(utf8_path);
    std::string text;
    // The text read here is compared later with the plain read, which yields UTF-8.
    const double read_ms = median_ms([&] { text = file.Read().text; });
    std::string plain_text;
    const double plain_read_ms = median_ms([&] { plain_text = bytes_of(wide_of(read_bytes(path), CP_ACP), CP_UTF8); });
    // Each run writes Settings.ini back in ANSI, while the plain job writes plain.ini. The final
    // byte comparison therefore checks the class's own round trip.
    const double write_ms = median_ms([&] { file.Write(text, flintwise::SettingsFile::Encoding::ansi); });
    const double plain_write_ms = median_ms([&] { write_bytes(plain, bytes_of(wide_of(text, CP_UTF8), CP_ACP)); });
    // True only when the class and the plain conversion agree, the text is not empty, and the
    // class's writes left the original bytes unchanged.
    const bool same = text == plain_text && !text.empty() && read_bytes(path) == bytes;

    std::printf("Settings.ini of %.1f MB in code page %u, median of %d runs:\n",
                static_cast<double>(bytes.size()) / (1 << 20), GetACP(), runs);
    std::printf("  read:  %8.1f ms   plain read and convert:  %8.1f ms   ratio %.2f\n", read_ms,
                plain_read_ms, read_ms / plain_read_ms);
    std::printf("  write: %8.1f ms   plain convert and write: %8.1f ms   ratio %.2f\n", write_ms,
                plain_write_ms, write_ms / plain_write_ms);
    std::printf("  same text as the plain read and the same bytes written back: %s\n", same ? "yes" : "NO");
    // Both files are deleted first because RemoveDirectoryW removes only an empty folder.
    DeleteFileW(path.c_str());
    DeleteFileW(plain.c_str());
    RemoveDirectoryW(folder.c_str());
    return 0;
}
