// The program's UTF-8 strings and the UTF-16 of the system's wide calls, converted at the edge;
// also the ANSI code page of 8-bit files such as Settings.ini.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace flintwise::win {

// The system's conversions and its ANSI code page; a test may stand in stricter or failing ones.
struct CodePageApi {
    decltype(&MultiByteToWideChar) to_wide_chars = &MultiByteToWideChar;
    decltype(&WideCharToMultiByte) to_multi_bytes = &WideCharToMultiByte;
    decltype(&GetACP) ansi_code_page = &GetACP;
};
inline constexpr CodePageApi system_code_pages{};

// What a conversion may do with text the other side cannot hold: put a stand-in in its place,
// or fail.
enum class Fit { substitute, exactly };

// The code page CP_ACP stands for at this moment (it is UTF-8 where the region setting says so).
inline UINT actual_code_page(UINT code_page, const CodePageApi& api) {
    return code_page == CP_ACP ? api.ansi_code_page() : code_page;
}

// Code pages whose conversions must be given no flags at all, or they fail.
constexpr bool takes_no_flags(UINT code_page) {
    return code_page == 42 || code_page == CP_UTF7 || code_page == 50220 || code_page == 50221 ||
           code_page == 50222 || code_page == 50225 || code_page == 50227 || code_page == 50229 ||
           (code_page >= 57002 && code_page <= 57011);
}

// UTF-8 and GB18030 hold every character: their conversions take no flag but the one that
// refuses what is not text, and never need a stand-in character.
constexpr bool holds_every_character(UINT code_page) {
    return code_page == CP_UTF8 || code_page == 54936;
}

// Bytes of the code page as UTF-16; nullopt when the conversion fails. Bytes that are not text
// in the code page become U+FFFD; with Fit::exactly the conversion fails instead, and also
// when its text would not convert back to exactly these bytes.
std::optional<std::wstring> to_wide(std::string_view text, UINT code_page, Fit fit,
                                    const CodePageApi& api = system_code_pages);
// UTF-16 in the code page; nullopt when the conversion fails. A lone surrogate becomes U+FFFD
// in UTF-8; in any other code page a character it lacks becomes '?', never a look-alike ("ō"
// is not "o": a name must not turn into another). With Fit::exactly either fails instead.
std::optional<std::string> from_wide(std::wstring_view wide, UINT code_page, Fit fit,
                                     const CodePageApi& api = system_code_pages);

// The program's own text: UTF-8 both ways never fails (a malformed byte becomes U+FFFD).
inline std::wstring to_wide(std::string_view utf8) {
    return to_wide(utf8, CP_UTF8, Fit::substitute).value_or(std::wstring());
}
inline std::string to_utf8(std::wstring_view wide) {
    return from_wide(wide, CP_UTF8, Fit::substitute).value_or(std::string());
}

inline std::optional<std::wstring> to_wide(std::string_view text, UINT requested, Fit fit,
                                           const CodePageApi& api) {
    if (text.empty()) return std::wstring();
    const UINT code_page = actual_code_page(requested, api);
    const int size = static_cast<int>(text.size());
    const DWORD flags = fit == Fit::exactly && !takes_no_flags(code_page) ? MB_ERR_INVALID_CHARS : 0;
    const int n = api.to_wide_chars(code_page, flags, text.data(), size, nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    if (api.to_wide_chars(code_page, flags, text.data(), size, w.data(), n) != n) return std::nullopt;
    // The flag refuses bytes that are no text, but not two byte sequences read as one
    // character (Shift-JIS has such pairs), nor is there a flag everywhere: only the way back
    // tells that the text is these bytes. Valid UTF-8 always is.
    if (fit == Fit::exactly && code_page != CP_UTF8) {
        const std::optional<std::string> back = from_wide(w, code_page, Fit::substitute, api);
        if (!back || *back != text) return std::nullopt;
    }
    return w;
}

inline std::optional<std::string> from_wide(std::wstring_view wide, UINT requested, Fit fit,
                                            const CodePageApi& api) {
    if (wide.empty()) return std::string();
    const UINT code_page = actual_code_page(requested, api);
    const int size = static_cast<int>(wide.size());
    // UTF-8, GB18030 and UTF-7 take neither a stand-in character nor the flag that reports
    // its use; UTF-8 and GB18030 no flag but the one that refuses a lone surrogate, and some
    // code pages no flag at all. Passing them anyway makes the call fail on Windows.
    const bool unicode = holds_every_character(code_page) || code_page == CP_UTF7;
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    if (holds_every_character(code_page))
        flags = fit == Fit::exactly ? WC_ERR_INVALID_CHARS : 0;
    else if (takes_no_flags(code_page))
        flags = 0;
    const char* stand_in = unicode ? nullptr : "?";
    BOOL stood_in = FALSE;
    BOOL* used = unicode ? nullptr : &stood_in;
    const int n = api.to_multi_bytes(code_page, flags, wide.data(), size, nullptr, 0, stand_in, used);
    if (n <= 0) return std::nullopt;
    std::string s(static_cast<std::size_t>(n), '\0');
    if (api.to_multi_bytes(code_page, flags, wide.data(), size, s.data(), n, stand_in, used) != n)
        return std::nullopt;
    if (fit == Fit::exactly) {
        if (stood_in) return std::nullopt;
        // Without WC_NO_BEST_FIT_CHARS a look-alike passes unreported: the way back tells.
        if (takes_no_flags(code_page)) {
            const std::optional<std::wstring> back = to_wide(s, code_page, Fit::substitute, api);
            if (!back || *back != wide) return std::nullopt;
        }
    }
    return s;
}

}  // namespace flintwise::win
