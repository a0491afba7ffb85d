#pragma once
// A table of text for the terminal: the first columns left-aligned text (one unless told), the others
// right-aligned numbers, each as wide as its widest cell (counted in characters, so that umlauts line up)
// up to a limit: a longer text is printed whole and its row goes on after it, so that one very long name
// does not pad every other row.

#include <string>
#include <string_view>
#include <vector>

namespace korva::cli {

// Columns are padded to at most this many characters.
inline constexpr std::size_t MaxPaddedWidth = 60;

// The width of `text` (UTF-8) in characters.
std::size_t TextWidth(std::string_view text);

// `text` (UTF-8) as the terminal gets it: every control character (C0 with tab and line breaks, DEL, C1)
// written as \xNN, so that a name or a file name can neither move the cursor nor start an escape sequence.
std::string TerminalText(std::string_view text);

class TextTable {
public:
    explicit TextTable(std::size_t textColumns = 1) : textColumns_(textColumns) {}
    // Every cell as TerminalText.
    void AddRow(std::vector<std::string> cells);
    std::string Render() const;

private:
    std::size_t textColumns_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace korva::cli
