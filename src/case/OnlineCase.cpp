/*
 * Recognises a case file that is still being answered in a browser and words the refusal shown for
 * it. CaseAnsweredOnline reads the file, asks AnsweredOnline and fills in the text when the answer
 * is yes.
 */
#include "case/OnlineCase.h"

#include "io/CaseFile.h"
#include "io/FileAccess.h"
#include "io/Format.h"

#include <QFileInfo>

#include <memory>

namespace korva::cases {

// Both conditions are needed: a case without a token hash is a desktop case, and a complete one is
// open to the desktop again.
bool AnsweredOnline(const responce& record, const io::CaseInvitation& invitation) {
    return !invitation.TokenSha256.empty() && !IsComplete(record);
}

QString AnsweredOnlineRefusal(const QString& path, const responce& record, const QString& consequence) {
    return io::Format(u"Der Fall „%1“ ist eine Einladung, im Browser zu antworten, und noch nicht vollständig "
                      "(%2 von %3 Antworten). %4\nSobald alle Antworten gegeben sind, lässt er sich hier öffnen, "
                      "auswerten und korrigieren.",
                      io::EscapeControls(QFileInfo(path).fileName()), io::AnsweredCount(record),
                      record.ConceptCount * record.ScaleCount, consequence);
}

bool CaseAnsweredOnline(const QString& path, QString& refusal, const QString& consequence) {
    auto record = std::make_unique<responce>(); // a case is a few kilobytes
    io::CaseInvitation invitation;
    // A true result from reading means failure, and the record is then not looked at. `refusal`
    // keeps its old content whenever false is returned.
    if (io::ReadInvitedCase(path, *record, invitation) || !AnsweredOnline(*record, invitation)) {
        return false;
    }
    refusal = AnsweredOnlineRefusal(path, *record, consequence);
    return true;
}

} // namespace korva::cases
