/*
 * Builds JSON text by appending to strings, with callbacks numbered from 1 supplying finished
 * items and rows. Names and values are inserted as they come, so callers must pass valid JSON
 * pieces.
 */
#include "io/JsonText.h"

#include <charconv>
#include <cmath>

namespace korva::io {

std::string JsonNumber(double value) {
    std::string out;
    AppendJsonNumber(out, value);
    return out;
}

void AppendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    // to_chars ignores the locale, so the decimal sign stays a point. It writes no closing NUL,
    // hence the append by range.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string JsonList(int count, const std::function<std::string(int)>& item) {
    std::string out = "[";
    for (int k = 1; k <= count; ++k) {
        if (k > 1) {
            out += ", ";
        }
        out += item(k);
    }
    out += ']';
    return out;
}

void JsonKey(std::string& out, const char* name, const std::string& value, bool last) {
    out += "  \"";
    out += name;
    out += "\": ";
    out += value;
    out += last ? "\n" : ",\n";
}

std::string JsonRows(int rows, const std::function<std::string(int)>& row) {
    // Keeps an empty matrix on one line instead of opening and closing brackets around nothing.
    if (rows == 0) {
        return "[]";
    }
    std::string out = "[\n";
    for (int r = 1; r <= rows; ++r) {
        out += "    ";
        out += row(r);
        out += r < rows ? ",\n" : "\n";
    }
    out += "  ]";
    return out;
}

} // namespace korva::io
