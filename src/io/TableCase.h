#pragma once
// A ratings table taken as a complete case, as `korva import` writes it and "Tabelle öffnen" opens it:
// the table's scales, concepts and ratings, with the participant's data given for it.

#include "analysis/CaseRecord.h"

#include <QString>

namespace korva::io {

struct Participant {
    QString name;
    QString birthDate;
    QString testDate;
};

// The participant's name proposed for the case of the table at `tablePath`: its file name without the
// suffix.
QString TableCaseName(const QString& tablePath);

// Makes `record`, which holds a table as ReadRatingsCsv leaves it, the complete case of `participant`:
// the texts as the new-case form takes them (control characters other than tab become blanks), every
// item answered.
void MakeTableCase(responce& record, const Participant& participant);

} // namespace korva::io
