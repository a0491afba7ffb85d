/*
 * Turns doubles into text with std::to_chars, which ignores the locale, and quotes UTF-8 strings
 * for JSON. Both std::string number functions write into a stack buffer and copy the part that was
 * filled. FixedText only wraps FormatFixed, so the two give the same digits.
 */
#include "io/NumberText.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace korva::io {

std::string FormatFixed(double value, int decimals) {
    // With a sign and the point, that leaves 89 decimals for the largest values, so callers must
    // not ask for more.
    char buffer[400]; // the largest doubles have 309 integer digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    assert(result.ec == std::errc());
    std::string text(buffer, result.ptr);
    // "-0.00" would show a sign that no digit supports.
    if (!text.empty() && text.front() == '-' && text.find_first_of("123456789") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

QString FixedText(double value, int decimals) {
    return QString::fromStdString(FormatFixed(value, decimals));
}

std::string FormatShortest(double value) {
    assert(std::isfinite(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    assert(result.ec == std::errc());
    return std::string(buffer, result.ptr);
}

std::string JsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char ch : text) {
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(ch) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x",
                              static_cast<unsigned>(static_cast<unsigned char>(ch)));
                out += escaped;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace korva::io
