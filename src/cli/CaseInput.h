#pragma once
// The ratings of a complete case for the command line, from a case file or a ratings table.

#include "analysis/CaseRecord.h"
#include "io/ReadError.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace korva::cli {

// A case file: named *.sed, or a file whose first character (after blanks) opens a JSON object.
bool LooksLikeCaseFile(const QString& path);

// Reads the case file at `path` and requires it to be complete: an interrupted case is refused, as its
// answers are not all there. `warnings` gets what the windows would say about a case read all the same
// (a name longer than the form allows).
std::optional<io::ReadError> ReadCompleteCase(const QString& path, responce& record, QStringList& warnings);

// A case file or a ratings table (CSV), whichever `path` holds.
std::optional<io::ReadError> ReadRatingsInput(const QString& path, responce& record, QStringList& warnings);

} // namespace korva::cli
