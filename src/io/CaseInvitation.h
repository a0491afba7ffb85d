#pragma once
// What a case file holds beyond the case when it is an invitation to answer in a browser: the SHA-256
// of its secret token (the token itself is stored nowhere) and the id the participant's page gave each
// answer, so that an answer sent again, because its acknowledgement was lost, is stored once, also
// after a restart of the server. Files of other cases have neither key, and older readers ignore both
// (io/CaseFile.h).

#include "analysis/CaseRecord.h"
#include "io/ReadError.h"
#include "io/WriteError.h"

#include <QByteArray>
#include <QString>

#include <QJsonValue>

#include <optional>
#include <string>
#include <vector>

namespace korva::io {

// An answer that came from the browser: its item (1-based) and the page's id for it.
struct AnswerId {
    int Concept = 0;
    int Scale = 0;
    std::string Id;
    bool operator==(const AnswerId&) const = default;
};

struct CaseInvitation {
    std::string TokenSha256;         // 64 lowercase hex digits; empty: the case is no invitation
    std::vector<AnswerId> AnswerIds; // in the order received
    bool operator==(const CaseInvitation&) const = default;
};

// The ids the participant's page gives its answers: 1 to 64 letters, digits, '-' or '_'.
inline constexpr int MaxAnswerIdLength = 64;
bool IsAnswerId(const QString& id);
bool IsTokenHash(const QString& text);
// A JSON number that is a whole number in [lo, hi], into `out`; false for anything else.
bool JsonWholeNumber(const QJsonValue& v, int lo, int hi, int& out);

// ReadCaseFile, ParseCaseJson, CaseToJson and WriteCaseFile (io/CaseFile.h) with the invitation beside
// the case. `invitation` is empty after reading a case that is none.
std::optional<ReadError> ReadInvitedCase(const QString& path, responce& record, CaseInvitation& invitation);
std::optional<ReadError> ParseInvitedCase(const QByteArray& bytes, const QString& fileName, responce& record,
                                          CaseInvitation& invitation);
QByteArray InvitedCaseToJson(const responce& record, const CaseInvitation& invitation);
std::optional<WriteError> WriteInvitedCase(const QString& path, const responce& record,
                                           const CaseInvitation& invitation);

} // namespace korva::io
