/*
 * Lays out rows of text in aligned columns and makes control characters visible. AddRow passes
 * each cell through TerminalText before storing it, so Render measures and prints the escaped
 * form. Render goes over the rows twice, since no cell can be padded before the width of its
 * column is known.
 */
#include "cli/TextTable.h"

#include <algorithm>

namespace korva::cli {

// Every UTF-8 byte but a continuation byte starts a character.
std::size_t TextWidth(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

std::string TerminalText(std::string_view text) {
    // C1 controls are U+0080..U+009F: 0xC2 0x80..0x9F in UTF-8.
    const auto controlAt = [&text](std::size_t k) {
        const auto b = static_cast<unsigned char>(text[k]);
        return b < 0x20 || b == 0x7F ||
               (b == 0xC2 && k + 1 < text.size() && (static_cast<unsigned char>(text[k + 1]) & 0xE0) == 0x80);
    };
    std::string out;
    std::size_t done = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (!controlAt(k)) {
            continue;
        }
        // A C1 control takes two bytes, and the second one equals its code: U+0085 (0xC2 0x85)
        // becomes \x85, and k skips one byte more.
        const bool c1 = static_cast<unsigned char>(text[k]) == 0xC2;
        const auto code = static_cast<unsigned char>(text[c1 ? k + 1 : k]);
        static constexpr char Hex[] = "0123456789abcdef";
        out.append(text.substr(done, k - done));
        out += "\\x";
        out += Hex[code >> 4];
        out += Hex[code & 0xF];
        k += c1 ? 1 : 0;
        done = k + 1;
    }
    // done is still 0 only when no control was found, as one at index 0 already sets it to 1 or 2.
    if (done == 0) {
        return std::string(text);
    }
    out.append(text.substr(done));
    return out;
}

void TextTable::AddRow(std::vector<std::string> cells) {
    for (std::string& cell : cells) {
        cell = TerminalText(cell);
    }
    rows_.push_back(std::move(cells));
}

std::string TextTable::Render() const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t k = 0; k < row.size(); ++k) {
            widths[k] = std::max(widths[k], std::min(TextWidth(row[k]), MaxPaddedWidth));
        }
    }
    std::string out;
    for (const auto& row : rows_) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            // The inner min keeps the unsigned subtraction from wrapping: a cell of 75 characters
            // in a column of 60 gets no padding.
            const std::string padding(widths[k] - std::min(TextWidth(row[k]), widths[k]), ' ');
            const std::string gap = k == 0 ? "" : "  ";
            line += k < textColumns_ ? gap + row[k] + padding : gap + padding + row[k];
        }
        // For a line of blanks alone npos + 1 is 0, so the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + '\n';
    }
    return out;
}

} // namespace korva::cli
