// Readable names for tables of parameterised cases: a test name may hold only letters, digits
// and underscores, so every other run of characters becomes one underscore.
#pragma once

#include <cctype>
#include <string>

inline std::string CaseName(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) {
        if (std::isalnum(ch)) {
            out += static_cast<char>(ch);
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "empty" : out;
}
