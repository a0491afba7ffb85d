#pragma once
// A case being answered in a browser: an invitation (io/CaseInvitation.h) whose items are not all
// answered yet. Its file is the participants' server's to write, one answer after the other; the
// desktop does not continue it nor write over it, lest the answers from the browser and those given
// here overwrite each other. Once complete it is a case like any other (its token hash and answer ids
// stay in its file with every save: case/CaseSession.h).

#include "analysis/CaseRecord.h"
#include "io/CaseInvitation.h"

#include <QString>

namespace korva::cases {

bool AnsweredOnline(const responce& record, const io::CaseInvitation& invitation);
// What is said when the desktop leaves such a case, read from `path`, alone: its file, its progress and
// what is not done (`consequence`, one sentence).
QString AnsweredOnlineRefusal(const QString& path, const responce& record, const QString& consequence);

// Whether the case file at `path` is being answered in a browser; `refusal` then says so
// (AnsweredOnlineRefusal). A file that cannot be read is none.
bool CaseAnsweredOnline(const QString& path, QString& refusal, const QString& consequence);

} // namespace korva::cases
