// The serial ports that Windows lists, from the registry's device map.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/win/serial/win32_error_text.h"
#include "platform/win/utf8_text.h"
#include "platform/win/serial/win32_serial_port.h"

namespace flintwise {

namespace {

constexpr const wchar_t* serial_map_key = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

bool less_ignoring_case(const std::string& a, const std::string& b) {
    auto lower = [](unsigned char c) { return std::tolower(c); };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
}

bool equal_ignoring_case(const std::string& a, const std::string& b) {
    return !less_ignoring_case(a, b) && !less_ignoring_case(b, a);
}

SerialError list_failure(LONG code) {
    return SerialError(win32_failure("Serial port list (HKLM\\" + win::to_utf8(serial_map_key) + ")",
                                     static_cast<unsigned long>(code)));
}

}  // namespace

// Every serial driver, wine's included, enters its ports in the device map as values whose
// data is the port's name; the value names are the drivers' own and mean nothing here. The
// names are read wide: the ANSI calls would hand a name the code page lacks over as a
// look-alike, which may be another port's name.
std::vector<std::string> list_serial_ports() {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, serial_map_key, 0, KEY_QUERY_VALUE, &key);
    if (rc == ERROR_FILE_NOT_FOUND) return {};  // no serial driver has entered a port
    if (rc != ERROR_SUCCESS) throw list_failure(rc);

    std::vector<std::string> names;
    DWORD max_name = 0, max_data = 0;
    int restarts = 0;
    rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          &max_name, &max_data, nullptr, nullptr);
    for (DWORD i = 0; rc == ERROR_SUCCESS; ++i) {
        std::wstring value_name(max_name + 1, L'\0');
        // max_data counts bytes.
        std::wstring data(max_data / sizeof(wchar_t) + 1, L'\0');
        DWORD name_len = static_cast<DWORD>(value_name.size());
        DWORD data_len = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        DWORD type = 0;
        rc = RegEnumValueW(key, i, value_name.data(), &name_len, nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &data_len);
        if (rc == ERROR_NO_MORE_ITEMS) {
            rc = ERROR_SUCCESS;
            break;
        }
        if (rc == ERROR_MORE_DATA && ++restarts < 5) {
            // A value was added while we read; read the sizes again and start over.
            names.clear();
            i = static_cast<DWORD>(-1);
            rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, &max_name, &max_data, nullptr, nullptr);
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        if (type != REG_SZ) continue;
        data.resize(std::min<std::size_t>(data_len / sizeof(wchar_t), data.size()));
        data.resize(data.find(L'\0') == std::wstring::npos ? data.size() : data.find(L'\0'));
        if (!data.empty()) names.push_back(win::to_utf8(data));
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) throw list_failure(rc);

    std::stable_sort(names.begin(), names.end(), less_ignoring_case);
    names.erase(std::unique(names.begin(), names.end(), equal_ignoring_case), names.end());
    return names;
}

}  // namespace flintwise
