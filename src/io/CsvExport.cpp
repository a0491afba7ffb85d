/*
 * Turns a case's ratings into CSV text and holds the pair of functions that guard text cells
 * against being read as formulas. RatingsToCsv first refuses empty scale and concept texts, then
 * builds the whole table in memory, sending each text through AppendQuoted and so through
 * ProtectedCell. UnprotectedCell is the inverse, which the CSV reader applies to the names it
 * takes in.
 */
#include "io/CsvExport.h"

#include "io/CsvRatings.h"
#include "io/Format.h"

#include <string>

namespace korva::io {

namespace {

// Where a text with this first character would be a formula in a spreadsheet.
bool StartsAFormula(char ch) {
    return ch == '=' || ch == '+' || ch == '-' || ch == '@' || ch == '\t' || ch == '\r';
}

// The number of apostrophes ProtectedCell puts before the text's first character, when that character
// starts a formula; npos when it does not.
std::size_t ApostrophesBeforeAFormula(std::string_view text) {
    // Leading apostrophes are skipped so that a text already looking protected is recognised too:
    // "=1" gives 0, "''=1" gives 2 and "'abc" gives npos.
    const std::size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos && StartsAFormula(text[first]) ? first : std::string_view::npos;
}

void AppendQuoted(QByteArray& out, const std::string& plain) {
    // Protection comes before quoting, so the added apostrophe lands inside the quotes and is part
    // of the cell's text.
    const std::string text = ProtectedCell(plain);
    out += '"';
    for (char ch : text) {
        if (ch == '"') {
            out += '"';
        }
        out += ch;
    }
    out += '"';
}

} // namespace

std::string ProtectedCell(std::string_view text) {
    if (ApostrophesBeforeAFormula(text) == std::string_view::npos) {
        return std::string(text);
    }
    return '\'' + std::string(text);
}

std::string UnprotectedCell(std::string_view text) {
    const std::size_t apostrophes = ApostrophesBeforeAFormula(text);
    // Zero means a bare formula character, which ProtectedCell never leaves, so there is no
    // apostrophe to take off.
    if (apostrophes == std::string_view::npos || apostrophes == 0) {
        return std::string(text);
    }
    return std::string(text.substr(1));
}

bool RatingsToCsv(const responce& record, QByteArray& csv, QString& error) {
    const int m = record.ScaleCount;
    const int n = record.ConceptCount;
    for (int s = 1; s <= m; ++s) {
        if (record.ScaleNames[s].empty()) {
            error = Format(u"Die Skala %1 hat keinen Text; eine Bewertungstabelle braucht ihn.", s);
            return false;
        }
    }
    for (int c = 1; c <= n; ++c) {
        if (record.ConceptNames[c].empty()) {
            error = Format(u"Der Begriff %1 hat keinen Text; eine Bewertungstabelle braucht ihn.", c);
            return false;
        }
    }
    // The table grows in a local buffer, so `csv` stays as it was when the size check below
    // refuses it.
    QByteArray out;
    out += "Begriff";
    for (int s = 1; s <= m; ++s) {
        out += ',';
        AppendQuoted(out, record.ScaleNames[s]);
    }
    out += '\n';
    for (int c = 1; c <= n; ++c) {
        AppendQuoted(out, record.ConceptNames[c]);
        for (int s = 1; s <= m; ++s) {
            out += ',';
            out += QByteArray::number(static_cast<int>(record.Ratings[c][s]));
        }
        out += '\n';
    }
    if (out.size() > MaxRatingsCsvBytes) {
        error = Format(u"Die Tabelle wäre größer als %1 KiB und ließe sich nicht wieder einlesen.",
                       MaxRatingsCsvBytes / 1024);
        return false;
    }
    csv = out;
    return true;
}

} // namespace korva::io
