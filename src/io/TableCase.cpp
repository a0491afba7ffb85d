/*
 * Names a case after its table file, and fills the participant's texts into a record before
 * marking it complete.
 */
#include "io/TableCase.h"

#include "analysis/CaseRecord.h"
#include "io/FileAccess.h"

#include <QFileInfo>

#include <cstdint>

namespace korva::io {

QString TableCaseName(const QString& tablePath) {
    // Only the last suffix goes: "fall.2.csv" gives "fall.2".
    return QFileInfo(tablePath).completeBaseName();
}

void MakeTableCase(responce& record, const Participant& participant) {
    record.Name = BlankControls(participant.name).toStdString();
    record.BirthDate = BlankControls(participant.birthDate).toStdString();
    record.TestDate = BlankControls(participant.testDate).toStdString();
    MarkComplete(record);
}

} // namespace korva::io
