// Reading a regular file on Windows: opened by its wide name, then the opened file is checked.
#include "core/regular_file.h"

#include <windows.h>

#include <new>

#include "core/intel_hex_loader.h"

namespace flintwise {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    throw LoadError("Cannot read file '" + path + "': " + reason);
}

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { CloseHandle(h_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// One ReadFile of at most 1 GB, the most that a DWORD count is sure to carry.
std::size_t read_some(HANDLE h, char* out, std::size_t size, const std::string& path) {
    const DWORD want = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    DWORD got = 0;
    if (!ReadFile(h, out, want, &got, nullptr)) fail(path, system_error_text(GetLastError()));
    return got;
}

}  // namespace

std::string system_error_text(unsigned long code) {
    wchar_t* wide = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&wide), 0, nullptr);
    std::string text;
    if (n != 0 && wide != nullptr) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), nullptr, 0,
                                             nullptr, nullptr);
        text.resize(static_cast<std::size_t>(size > 0 ? size : 0));
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), text.data(), size, nullptr,
                                nullptr);
    }
    if (wide != nullptr) LocalFree(wide);
    // The system's sentences end in "\r\n"; a message line must not.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.empty()) text = "error " + std::to_string(code);
    return text;
}

std::string read_regular_file(const std::string& path) {
    const auto name = path_from_utf8(path);
    if (!name) fail(path, system_error_text(ERROR_INVALID_NAME));
    // Others may go on reading and writing the file; the load takes what is there now.
    const HANDLE h = CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) fail(path, system_error_text(GetLastError()));
    const Handle file(h);
    // A pipe, a console or a device would block a read or never end.
    if (GetFileType(h) != FILE_TYPE_DISK) fail(path, "Not a regular file");
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) fail(path, system_error_text(GetLastError()));
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) fail(path, "Not a regular file");

    std::string text;
    const unsigned long long size =
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > text.max_size()) throw std::bad_alloc();
    text.resize(static_cast<std::size_t>(size));
    std::size_t have = 0;
    while (have < text.size()) {
        const std::size_t n = read_some(h, text.data() + have, text.size() - have, path);
        if (n == 0) break;  // the file shrank
        have += n;
    }
    text.resize(have);
    // The end is probed in a small buffer of its own, so that a file of the size found costs one
    // allocation of that size; a file may have grown since: read on.
    for (;;) {
        char more[4096];
        const std::size_t n = read_some(h, more, sizeof more, path);
        if (n == 0) return text;
        text.append(more, n);
    }
}

}  // namespace flintwise
