/*
 * Passes reading, writing and the checks for answered items on to the io functions, and adds to a
 * read case the path it came from.
 */
#include "study/StudyCase.h"

#include "io/CaseFile.h"
#include "io/CaseInvitation.h"

namespace korva::study {

std::optional<io::ReadError> ReadStudyCase(const QString& path, StudyCase& out, QStringList* warnings,
                                           io::CaseInvitation* invitation) {
    if (invitation != nullptr) {
        if (std::optional<io::ReadError> failed = io::ReadInvitedCase(path, out.record, *invitation)) {
            return failed;
        }
        // ReadInvitedCase is given no list for warnings, so they are drawn from the record it has
        // just read.
        if (warnings != nullptr) {
            *warnings = io::FormLimitWarnings(out.record);
        }
    } else if (std::optional<io::ReadError> failed = io::ReadCaseFile(path, out.record, warnings)) {
        return failed;
    }
    // Set only after a successful read, so a failure leaves the earlier path in place.
    out.file = path;
    return std::nullopt;
}

QByteArray CaseJson(const responce& record) {
    return io::CaseToJson(record);
}

std::optional<io::WriteError> WriteStudyCase(const QString& path, const responce& record) {
    return io::WriteCaseFile(path, record);
}

bool IsAnswered(const responce& record, int conceptNo, int scaleNo) {
    return io::ItemAnswered(record, conceptNo, scaleNo);
}

int AnsweredCount(const responce& record) {
    return io::AnsweredCount(record);
}

} // namespace korva::study
