#include "io/TableCase.h"

#include "io/FileAccess.h"

#include <QFileInfo>

#include <cstdint>

namespace korva::io {

QString TableCaseName(const QString& tablePath) {
    return QFileInfo(tablePath).completeBaseName();
}

void MakeTableCase(responce& record, const Participant& participant) {
    record.Name = BlankControls(participant.name).toStdString();
    record.BirthDate = BlankControls(participant.birthDate).toStdString();
    record.TestDate = BlankControls(participant.testDate).toStdString();
    record.CurConcept = static_cast<std::uint8_t>(record.ConceptCount + 1);
    record.CurScale = static_cast<std::uint8_t>(record.ScaleCount + 1);
}

} // namespace korva::io
