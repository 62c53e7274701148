#pragma once
// Locale-independent number parsing, as std::from_chars does it. The browser
// build's libc++ has no floating-point from_chars: there it is strtod (the
// page's locale is always "C"), held to what from_chars takes (no leading
// blank, sign '+' or hex prefix).
#include <charconv>
#ifdef __EMSCRIPTEN__
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#endif

namespace engine {

inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
#ifdef __EMSCRIPTEN__
    if (first == last || *first == '+' || std::isspace(static_cast<unsigned char>(*first)))
        return {first, std::errc::invalid_argument};
    const std::string text(first, last);  // strtod needs the end marked
    const size_t x = text.find_first_of("xX");
    const std::string number = x == std::string::npos ? text : text.substr(0, x);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(number.c_str(), &end);
    if (end == number.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - number.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace engine
