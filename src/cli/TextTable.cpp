#include "cli/TextTable.h"

#include <algorithm>

namespace korva::cli {

// Every UTF-8 byte but a continuation byte starts a character.
std::size_t TextWidth(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

std::string TextTable::Render() const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t k = 0; k < row.size(); ++k) {
            widths[k] = std::max(widths[k], TextWidth(row[k]));
        }
    }
    std::string out;
    for (const auto& row : rows_) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            const std::string padding(widths[k] - TextWidth(row[k]), ' ');
            const std::string gap = k == 0 ? "" : "  ";
            line += k < textColumns_ ? gap + row[k] + padding : gap + padding + row[k];
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + '\n';
    }
    return out;
}

} // namespace korva::cli
