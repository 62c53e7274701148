#include "core/XmlTool.h"

#include <sstream>

#include "engine/CharConv.h"

namespace KwBasic::Common::xml_detail {

namespace {

std::string_view Trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
        t.remove_suffix(1);
    return t;
}

XmlError NotA(const char* what, std::string_view text) {
    // Long texts are cut: the message names the value, it does not repeat the file.
    std::string shown(text.substr(0, 40));
    if (text.size() > 40) shown += "...";
    return XmlError(std::string("expected ") + what + ", not '" + shown + "'");
}

}  // namespace

// The shortest text that reads back to the same value, in the type's own precision.
template <class F>
std::string RealText(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    return fmt::format("{}", v);
}
std::string FloatText(float v) {
    return RealText(v);
}
std::string FloatText(double v) {
    return RealText(v);
}

long long ParseInteger(std::string_view text, long long lo, long long hi) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size())
        throw NotA("an integer", text);
    if (ec == std::errc::result_out_of_range || v < lo || v > hi)
        throw XmlError("integer out of range: " + std::string(t.substr(0, 40)));
    return v;
}

unsigned long long ParseUnsigned(std::string_view text, unsigned long long hi) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    unsigned long long v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size())
        throw NotA("a non-negative integer", text);
    if (ec == std::errc::result_out_of_range || v > hi)
        throw XmlError("integer out of range: " + std::string(t.substr(0, 40)));
    return v;
}

double ParseReal(std::string_view text) {
    std::string_view t = Trim(text);
    if (t == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (t == "INF") return std::numeric_limits<double>::infinity();
    if (t == "-INF") return -std::numeric_limits<double>::infinity();
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto [end, ec] = engine::FromChars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size())
        throw NotA("a number", text);
    if (ec == std::errc::result_out_of_range)
        throw XmlError("number out of range: " + std::string(t.substr(0, 40)));
    return v;
}

bool ParseBool(std::string_view text) {
    std::string_view t = Trim(text);
    if (t == "true" || t == "1") return true;
    if (t == "false" || t == "0") return false;
    throw NotA("true or false", text);
}

pugi::xml_document Parse(std::string_view xml) {
    pugi::xml_document doc;
    // A text of only spaces is kept when it is an element's whole content: a string field's value.
    pugi::xml_parse_result r = doc.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!r)
        throw XmlError(std::string("malformed XML at byte ") + std::to_string(r.offset) + ": " +
                       r.description());
    return doc;
}

}  // namespace KwBasic::Common::xml_detail

namespace KwBasic::Common {

std::string XmlTool::Text(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    // pugixml writes a carriage return in text as it is, and reading turns it into a line
    // feed; as a character reference it reads back. Only string values can hold one.
    std::string text = out.str();
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '\r')
            escaped += "&#13;";
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace KwBasic::Common
