// The program's UTF-8 strings and the UTF-16 of the system's wide calls, converted at the edge;
// also the ANSI code page of 8-bit files such as Settings.ini.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace flintwise::win {

// Bytes that are not text in the code page become U+FFFD rather than being dropped.
inline std::wstring to_wide(std::string_view text, UINT code_page = CP_UTF8) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
    if (n <= 0) return {};
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), size, w.data(), n);
    return w;
}

// A lone surrogate becomes U+FFFD in UTF-8; a character the ANSI code page lacks becomes '?'.
inline std::string from_wide(std::wstring_view wide, UINT code_page) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(code_page, 0, wide.data(), size, s.data(), n, nullptr, nullptr);
    return s;
}

inline std::string to_utf8(std::wstring_view wide) { return from_wide(wide, CP_UTF8); }

}  // namespace flintwise::win
