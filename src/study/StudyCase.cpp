#include "study/StudyCase.h"

#include "io/CaseFile.h"

namespace korva::study {

std::optional<io::ReadError> ReadStudyCase(const QString& path, StudyCase& out, QStringList* warnings) {
    if (std::optional<io::ReadError> failed = io::ReadCaseFile(path, out.record, warnings)) {
        return failed;
    }
    out.file = path;
    return std::nullopt;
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
