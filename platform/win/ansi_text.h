// Conversions between the program's ANSI code-page strings and the UTF-16 of Unicode windows.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>

namespace flintwise::win {

// The first call, with no buffer, counts the UTF-16 units and the second fills them. The explicit
// length counts no terminator, so none is stored; a failed count of 0 gives an empty string.
inline std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

inline std::string narrow(const wchar_t* s) {
    // Length -1 counts the terminating null too: "ab" gives 3. So 1 or less means empty text or
    // failure, and the resize drops the null.
    const int n = WideCharToMultiByte(CP_ACP, 0, s, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, s, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

}  // namespace flintwise::win
