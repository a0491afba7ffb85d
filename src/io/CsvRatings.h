#pragma once
// Reads a ratings table from CSV into a case record.
//
// Format: the first row holds any first cell (such as "Begriff") and then the scale texts; every
// further row holds a concept text and one whole number 0..100 per scale. Fields are separated by
// comma, semicolon or tab (whichever occurs most often outside quotes in the first row), may be quoted
// as in RFC 4180 (quoted fields may hold separators, doubled quotes and line breaks). The file is UTF-8
// with or without a byte-order mark, UTF-16 with its byte-order mark (a spreadsheet's "Unicode text"),
// or else Windows-1252 (a German spreadsheet's CSV). Rows that hold nothing but empty fields are skipped.

#include "analysis/CaseRecord.h"

#include <QByteArray>
#include <QString>

namespace korva {

inline constexpr qint64 MaxRatingsCsvBytes = 1024 * 1024;

// On success fills ScaleCount, ScaleNames, ConceptCount, ConceptNames and Ratings of `record` and
// returns true; entries past the new counts and every other field stay as they were. On failure
// returns false, leaves `record` untouched and sets `error` to a German message that names the file,
// the line and what is wrong.
bool ReadRatingsCsv(const QString& path, responce& record, QString& error);

// The same for bytes already in memory; `fileName` is only used in messages.
bool ParseRatingsCsv(const QByteArray& bytes, const QString& fileName, responce& record, QString& error);

} // namespace korva
