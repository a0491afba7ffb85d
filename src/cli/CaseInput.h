#pragma once
// The ratings of a complete case for the command line, from a case file or a ratings table.

#include "analysis/CaseRecord.h"

#include <QString>
#include <QStringList>

namespace korva::cli {

// A case file: named *.sed, or a file whose first character (after blanks) opens a JSON object.
bool LooksLikeCaseFile(const QString& path);

// Reads the case file at `path` and requires it to be complete. False with a German message naming
// the file otherwise (an interrupted case is refused: its answers are not all there). `warnings` gets
// what the windows would say about a case read all the same (a name longer than the form allows).
bool ReadCompleteCase(const QString& path, responce& record, QString& error, QStringList& warnings);

// A case file or a ratings table (CSV), whichever `path` holds.
bool ReadRatingsInput(const QString& path, responce& record, QString& error, QStringList& warnings);

} // namespace korva::cli
