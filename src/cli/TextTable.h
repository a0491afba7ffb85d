#pragma once
// A table of text for the terminal: the first columns left-aligned text (one unless told), the others
// right-aligned numbers, each as wide as its widest cell (counted in characters, so that umlauts line up).

#include <string>
#include <string_view>
#include <vector>

namespace korva::cli {

// The width of `text` (UTF-8) in characters.
std::size_t TextWidth(std::string_view text);

class TextTable {
public:
    explicit TextTable(std::size_t textColumns = 1) : textColumns_(textColumns) {}
    void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    std::string Render() const;

private:
    std::size_t textColumns_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace korva::cli
