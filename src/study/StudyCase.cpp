#include "study/StudyCase.h"

#include "io/CaseFile.h"

namespace korva::study {

bool ReadStudyCase(const QString& path, StudyCase& out, QString& error, QStringList* warnings) {
    const io::CaseFileResult read = io::ReadCaseFile(path, out.record);
    if (!read.ok) {
        error = read.error;
        return false;
    }
    out.file = path;
    if (warnings != nullptr) {
        *warnings = read.warnings;
    }
    return true;
}

QByteArray CaseJson(const responce& record) {
    return io::CaseToJson(record);
}

bool WriteStudyCase(const QString& path, const responce& record, QString& error) {
    return io::WriteCaseFile(path, record, error);
}

bool IsAnswered(const responce& record, int conceptNo, int scaleNo) {
    return io::ItemAnswered(record, conceptNo, scaleNo);
}

int AnsweredCount(const responce& record) {
    return io::AnsweredCount(record);
}

} // namespace korva::study
