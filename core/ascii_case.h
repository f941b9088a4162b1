// Letter case of A-Z alone, so that comparisons of names do not depend on the user's locale.
#pragma once

#include <string_view>

namespace flintwise {

constexpr char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal when they differ at most in the case of A-Z; other bytes compare as they are.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

}  // namespace flintwise
