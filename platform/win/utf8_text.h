// The program's UTF-8 strings and the UTF-16 of the system's wide calls, converted at the edge;
// also the ANSI code page of 8-bit files such as Settings.ini.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace flintwise::win {

// Bytes that are not text in the code page become U+FFFD rather than being dropped. With
// exactly, such bytes give nullopt instead.
inline std::optional<std::wstring> to_wide(std::string_view text, UINT code_page, bool exactly) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const DWORD flags = exactly ? MB_ERR_INVALID_CHARS : 0;
    const int n = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
    if (n <= 0) return exactly ? std::nullopt : std::optional<std::wstring>(std::wstring());
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(code_page, flags, text.data(), size, w.data(), n);
    return w;
}

inline std::wstring to_wide(std::string_view text, UINT code_page = CP_UTF8) {
    return *to_wide(text, code_page, false);
}

// A lone surrogate becomes U+FFFD in UTF-8. In an 8-bit code page a character it lacks
// becomes '?', never a look-alike ("ō" is not "o": a name must not turn into another); with
// exactly, either gives nullopt instead.
inline std::optional<std::string> from_wide(std::wstring_view wide, UINT code_page, bool exactly) {
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    const bool utf8 = code_page == CP_UTF8;
    // UTF-8 takes no default character; exactly, a lone surrogate is refused.
    const DWORD flags = utf8 ? (exactly ? WC_ERR_INVALID_CHARS : 0) : WC_NO_BEST_FIT_CHARS;
    const char* fallback = utf8 ? nullptr : "?";
    BOOL used_fallback = FALSE;
    BOOL* used = utf8 ? nullptr : &used_fallback;
    const int n = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, fallback, used);
    if (n <= 0) return exactly ? std::nullopt : std::optional<std::string>(std::string());
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(code_page, flags, wide.data(), size, s.data(), n, fallback, used);
    if (exactly && used_fallback) return std::nullopt;
    return s;
}

inline std::string from_wide(std::wstring_view wide, UINT code_page) {
    return *from_wide(wide, code_page, false);
}

inline std::string to_utf8(std::wstring_view wide) { return from_wide(wide, CP_UTF8); }

}  // namespace flintwise::win
