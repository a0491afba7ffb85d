#include "study/StudyCase.h"

#include "io/CaseFile.h"

namespace korva::study {

bool ReadStudyCase(const QString& path, StudyCase& out, QString& error, QStringList* warnings) {
    bool complete = false;
    const io::CaseFileResult read = io::ReadCaseFile(path, out.record, complete);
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

QByteArray CompleteCaseJson(const responce& record) {
    return io::CaseToJson(record, true);
}

bool WriteCompleteCase(const QString& path, const responce& record, QString& error) {
    return io::WriteCaseFile(path, record, true, error);
}

bool IsComplete(const responce& record) {
    return record.CurConcept == record.ConceptCount + 1;
}

bool IsAnswered(const responce& record, int conceptNo, int scaleNo) {
    return io::ItemAnswered(record, IsComplete(record), conceptNo, scaleNo);
}

int AnsweredCount(const responce& record) {
    int answered = 0;
    for (int c = 1; c <= record.ConceptCount; ++c) {
        for (int s = 1; s <= record.ScaleCount; ++s) {
            answered += IsAnswered(record, c, s) ? 1 : 0;
        }
    }
    return answered;
}

} // namespace korva::study
