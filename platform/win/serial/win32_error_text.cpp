// Turns a Win32 error code into the system's own sentence for the message of a SerialError.
#include "platform/win/serial/win32_error_text.h"

#include <windows.h>

#include "platform/win/utf8_text.h"

namespace flintwise {

std::string win32_error_text(unsigned long code) {
    // Wide, so that a sentence beyond ASCII reaches the UTF-8 log as it reads.
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string s;
    if (n != 0 && text != nullptr) s = win::to_utf8(std::wstring_view(text, n));
    if (text != nullptr) LocalFree(text);
    // The system's sentences end in "\r\n"; a message line must not.
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    if (s.empty()) s = "error " + std::to_string(code);
    return s;
}

std::string win32_failure(const std::string& what, unsigned long code) {
    return what + ": " + win32_error_text(code);
}

}  // namespace flintwise
