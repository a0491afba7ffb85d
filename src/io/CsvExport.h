#pragma once
// Writes the ratings of a complete case as the ratings table that the CSV reader takes: a first row
// "Begriff" and the scale texts, then one row per concept with its text and one whole number per
// scale. Texts are always quoted (doubled quotes inside), fields are separated by commas, lines end
// in "\n", UTF-8 without a byte-order mark. Reading the table back gives the same texts and numbers.

#include "analysis/CaseRecord.h"

#include <QByteArray>
#include <QString>

namespace korva::io {

// False with a German message when the case cannot be written as a table that reads back the same:
// a scale or concept without a text (the reader refuses those) or a table too large for the reader.
bool RatingsToCsv(const responce& record, QByteArray& csv, QString& error);

} // namespace korva::io
