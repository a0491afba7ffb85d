#pragma once
// Case files (*.sed): one case with its participant, lists, answers and progress, so that an
// interrupted case can be continued and a finished one analysed again. Their format, what reading checks
// and how they are written are described in the README ("Case files"); a new case file is its owner's
// alone (io/PrivateFiles.h).

#include "analysis/CaseRecord.h"
#include "io/ReadError.h"
#include "io/WriteError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva::io {

inline constexpr int CaseFileVersion = 1;
inline constexpr qint64 MaxCaseFileBytes = 4 * 1024 * 1024;
// The lengths the new-case form allows; longer texts are accepted with a warning.
inline constexpr int MaxNameLength = 40;
inline constexpr int MaxDateLength = 10;

// What a case holds beyond what the new-case form lets the examiner enter: a name or date longer than
// its field, more scales or concepts than its lists have rows. German, one sentence each; empty when
// the case fits the form. Such a case is taken all the same, with these as warnings.
QStringList FormLimitWarnings(const responce& record);

// Reads the file into `record`, which stays exactly as it was unless the whole file is valid. The
// progress indices are checked against the answers present and against the "complete" key, so that
// a case read is complete (IsComplete, analysis/CaseRecord.h) exactly when its file says so. The error
// names the file by its name; `warnings` (when given) gets what the windows would say about a case
// read all the same (FormLimitWarnings), in German.
std::optional<ReadError> ReadCaseFile(const QString& path, responce& record, QStringList* warnings = nullptr);
std::optional<ReadError> ParseCaseJson(const QByteArray& bytes, const QString& fileName, responce& record,
                                       QStringList* warnings = nullptr);

// The items answered so far, by the progress indices: everything for a complete case, else every
// item before (CurConcept, CurScale) in the order of the rating procedure.
bool ItemAnswered(const responce& record, int conceptNo, int scaleNo);
int AnsweredCount(const responce& record);

// The file's "complete" key is IsComplete(record).
QByteArray CaseToJson(const responce& record);
// Writes atomically; on failure the old file stays, and the message names the file.
std::optional<WriteError> WriteCaseFile(const QString& path, const responce& record);

} // namespace korva::io
