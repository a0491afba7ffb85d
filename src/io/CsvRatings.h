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
#include "io/ReadError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace korva::io {

inline constexpr qint64 MaxRatingsCsvBytes = 1024 * 1024;

// On success fills ScaleCount, ScaleNames, ConceptCount, ConceptNames and Ratings of `record`; entries
// past the new counts and every other field stay as they were. On failure leaves `record` untouched
// and returns the error, whose German message names the file (as given), the line and what is wrong.
std::optional<ReadError> ReadRatingsCsv(const QString& path, responce& record);

// The same for bytes already in memory; `fileName` is only used in messages.
std::optional<ReadError> ParseRatingsCsv(const QByteArray& bytes, const QString& fileName, responce& record);

} // namespace korva::io
