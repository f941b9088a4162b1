// "Settings.ini" on disk for Flintwise.exe: read whole, replaced whole through a temporary file.
#include "platform/win/settings_file.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/utf8_text.h"

namespace flintwise::win {

namespace {

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";

struct FileText {
    std::string text;  // UTF-8
    SettingsFile::Encoding encoding;
};

// The file's text; nullopt when it is no 8-bit text at all, or its bytes are not exactly text:
// a byte read as a stand-in would be written back as the stand-in, in keys the run never
// touched. A UTF-16 file read as ANSI would come back as text and NULs. Such a file is left
// to the user as it is.
std::optional<FileText> settings_text(std::string_view bytes, const CodePageApi& code_pages) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return std::nullopt;
    if (bytes.starts_with(utf8_mark)) {
        // Some editors save with a UTF-8 byte-order mark, which says that the rest is UTF-8;
        // a tool that adds one to a file that has one leaves two.
        while (bytes.starts_with(utf8_mark)) bytes.remove_prefix(utf8_mark.size());
        if (!to_wide(bytes, CP_UTF8, Fit::exactly)) return std::nullopt;
        return FileText{std::string(bytes), SettingsFile::Encoding::utf8};
    }
    const std::optional<std::wstring> wide = to_wide(bytes, CP_ACP, Fit::exactly, code_pages);
    if (!wide) return std::nullopt;
    std::optional<std::string> text = from_wide(*wide, CP_UTF8, Fit::exactly);
    if (!text) return std::nullopt;
    return FileText{std::move(*text), SettingsFile::Encoding::ansi};
}

bool is_folder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring folder_of(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// Creates the folder and any missing folders above it.
bool make_folder(const std::wstring& folder) {
    if (folder.empty() || is_folder(folder)) return true;
    // A drive root ("C:") that does not exist cannot be made.
    if (folder.size() == 2 && folder[1] == L':') return false;
    if (!make_folder(folder_of(folder))) return false;
    return CreateDirectoryW(folder.c_str(), nullptr) != 0 || is_folder(folder);
}

// A new file beside the target, with a name no other run of the program uses at the same time.
HANDLE create_temporary(const std::wstring& target, std::wstring& name) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        name = target + L".~" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(attempt) + L".tmp";
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    name.clear();
    return INVALID_HANDLE_VALUE;
}

bool write_all(HANDLE h, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

Win32SettingsFile::Win32SettingsFile(std::string path, const CodePageApi& code_pages)
    : path_(std::move(path)), code_pages_(code_pages) {}

Win32SettingsFile Win32SettingsFile::BesideProgram() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return Win32SettingsFile(std::string());
        if (n < buf.size()) {
            const std::wstring exe(buf.data(), n);
            const std::wstring folder = folder_of(exe);
            return Win32SettingsFile(to_utf8(folder.empty() ? L"Settings.ini" : folder + L"\\Settings.ini"));
        }
        buf.resize(buf.size() * 2);
    }
}

SettingsFile::Contents Win32SettingsFile::Read() {
    Contents c;
    if (path_.empty()) return c;
    const std::wstring path = to_wide(path_);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) c.state = State::unreadable;
        return c;
    }
    c.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    c.state = State::unreadable;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return c;

    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) c = Contents{};  // just removed
        return c;
    }
    LARGE_INTEGER size{};
    std::string bytes;
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 &&
              static_cast<unsigned long long>(size.QuadPart) <= largest_file;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        std::size_t done = 0;
        while (ok) {
            // The file may have grown since it was measured: read to its end.
            if (done == bytes.size()) bytes.resize(std::min(bytes.size() + 4096, largest_file + 1));
            DWORD got = 0;
            ok = ReadFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got,
                          nullptr) != 0;
            if (!ok || got == 0) break;
            done += got;
            // Grown past the largest file while read: no settings file of ours either.
            if (done > largest_file) ok = false;
        }
        bytes.resize(done);
    }
    CloseHandle(h);
    if (!ok) return c;
    std::optional<FileText> text = settings_text(bytes, code_pages_);
    if (!text) return c;
    c.state = State::read;
    c.text = std::move(text->text);
    c.encoding = text->encoding;
    return c;
}

// The file's bytes for the text, or nullopt when the text cannot be converted: a file written
// from a failed conversion would cost the user every setting in it.
std::optional<std::string> Win32SettingsFile::FileBytes(const std::string& text, Encoding encoding) const {
    const std::optional<std::wstring> wide = to_wide(text, CP_UTF8, Fit::exactly);
    if (!wide) return std::nullopt;
    if (encoding == Encoding::utf8) return std::string(utf8_mark) + text;
    return from_wide(*wide, CP_ACP, Fit::substitute, code_pages_);
}

bool Win32SettingsFile::Write(const std::string& text, Encoding encoding) {
    if (path_.empty()) return false;
    const std::wstring path = to_wide(path_);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A read-only file is not replaced (Windows refuses to rename over one; wine does not).
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return false;
    const std::optional<std::string> bytes = FileBytes(text, encoding);
    // A file the next run would refuse to read would cost the user every setting in it.
    if (!bytes || bytes->size() > largest_file) return false;
    if (!make_folder(folder_of(path))) return false;

    std::wstring temporary;
    HANDLE h = create_temporary(path, temporary);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = write_all(h, *bytes) && FlushFileBuffers(h);
    ok = CloseHandle(h) && ok;
    ok = ok && MoveFileExW(temporary.c_str(), path.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

std::string Win32SettingsFile::StorablePath(const std::string& path, Encoding encoding) {
    // UTF-8 holds every name; so does an ANSI code page that is UTF-8.
    if (encoding == Encoding::utf8) return path;
    const std::wstring wide = to_wide(path);
    if (from_wide(wide, CP_ACP, Fit::exactly, code_pages_)) return path;
    // The short name names the same file, and is ANSI wherever the volume keeps one.
    const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (size > 0) {
        std::wstring short_name(size, L'\0');
        const DWORD n = GetShortPathNameW(wide.c_str(), short_name.data(), size);
        if (n > 0 && n < size) {
            short_name.resize(n);
            if (from_wide(short_name, CP_ACP, Fit::exactly, code_pages_)) return to_utf8(short_name);
        }
    }
    return path;
}

}  // namespace flintwise::win
