#pragma once
// Writes the ratings of a complete case as the ratings table that the CSV reader takes: a first row
// "Begriff" and the scale texts, then one row per concept with its text and one whole number per
// scale. Texts are always quoted (doubled quotes inside) and protected from being taken for formulas
// (ProtectedCell), fields are separated by commas, lines end in "\n", UTF-8 without a byte-order mark.
// Reading the table back gives the same texts and numbers.

#include "analysis/CaseRecord.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace korva::io {

// A text cell as careful CSV writers write it for spreadsheets: a text that a spreadsheet would take for
// a formula (it begins with =, +, -, @, a tab or a carriage return, such as "=HYPERLINK(…)") gets a
// leading apostrophe, which spreadsheets show as text and never evaluate. A text that begins with
// apostrophes before such a character gets one more, so that UnprotectedCell gives back every text as
// it was. Numbers are written as numbers and never pass through here.
std::string ProtectedCell(std::string_view text);
// The text of a cell that ProtectedCell wrote: the one apostrophe it added removed.
std::string UnprotectedCell(std::string_view text);

// False with a German message when the case cannot be written as a table that reads back the same:
// a scale or concept without a text (the reader refuses those) or a table too large for the reader.
bool RatingsToCsv(const responce& record, QByteArray& csv, QString& error);

} // namespace korva::io
