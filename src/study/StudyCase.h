#pragma once
// One case of a study as the study functions take it: the file it came from and its record. This is
// the one place where they meet the case-file reader and writer and the rule of which items are
// answered, so that a change of those interfaces is made here alone.

#include "analysis/CaseRecord.h"
#include "io/ReadError.h"
#include "io/WriteError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva::io {
struct CaseInvitation;
}

namespace korva::study {

struct StudyCase {
    QString file; // the path as given
    responce record;
};

// Reads the case file at `path` into `out`; on failure `out` stays as it was. `warnings` gets what the
// reader says about a case it read all the same (a name longer than the form allows); `invitation` what
// the file holds of an invitation to answer in a browser (io/CaseInvitation.h).
std::optional<io::ReadError> ReadStudyCase(const QString& path, StudyCase& out, QStringList* warnings = nullptr,
                                           io::CaseInvitation* invitation = nullptr);

// `record` as the contents of a case file.
QByteArray CaseJson(const responce& record);
// Writes `record` as a case file, atomically.
std::optional<io::WriteError> WriteStudyCase(const QString& path, const responce& record);

// Which items are answered (every one of a complete case: IsComplete, analysis/CaseRecord.h).
bool IsAnswered(const responce& record, int conceptNo, int scaleNo);
int AnsweredCount(const responce& record);

} // namespace korva::study
