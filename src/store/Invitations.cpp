/*
 * Makes invitation cases in a store and the links that lead to them. CreateInvitations checks the
 * base address and the number first, then for each invitation draws a token, stores the case with
 * the token's hash, and adds a link with the token itself.
 */
#include "store/Invitations.h"

#include "io/FileAccess.h"
#include "io/Format.h"
#include "store/CaseStore.h"

#include <QUrl>

#include <memory>

namespace korva::store {

QString DefaultBaseUrl() {
    return QStringLiteral("http://127.0.0.1:8470");
}

QString InvitationBase(const QString& url, QString& error) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // A query or fragment is refused because /r/TOKEN is appended to the text and would become
    // part of it.
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty() || parsed.hasQuery() || parsed.hasFragment() || !parsed.userInfo().isEmpty()) {
        error = io::Format(u"„%1“ ist keine Adresse der Form http://RECHNER:PORT oder https://RECHNER/PFAD.",
                           io::EscapeControls(url));
        return {};
    }
    QString base = parsed.toString(QUrl::FullyEncoded);
    // A host is present, so this cannot reach the slashes after the scheme; a path of /p// becomes
    // /p.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base;
}

bool CreateInvitations(CaseStore& store, const responce& setup, int count, const QString& baseUrl, QStringList& links,
                       QString& error) {
    const QString base = InvitationBase(baseUrl, error);
    if (base.isEmpty()) {
        return false;
    }
    if (count < 1 || count > MaxInvitationsAtOnce) {
        error = io::Format(u"Die Anzahl der Einladungen muss eine ganze Zahl von 1 bis %1 sein.", MaxInvitationsAtOnce);
        return false;
    }
    // The record is large; one on the heap serves every invitation.
    auto invitation = std::make_unique<responce>();
    invitation->Name = setup.Name;
    invitation->BirthDate = setup.BirthDate;
    invitation->TestDate = setup.TestDate;
    invitation->ScaleCount = setup.ScaleCount;
    invitation->ConceptCount = setup.ConceptCount;
    invitation->ScaleNames = setup.ScaleNames;
    invitation->ConceptNames = setup.ConceptNames;
    for (int i = 0; i < count; ++i) {
        const QByteArray token = NewToken();
        QString key;
        if (!store.Create(*invitation, io::CaseInvitation{TokenHash(token), {}}, key, error)) {
            return false;
        }
        // Added only after the case is stored, so that a failed Create leaves no link without a
        // case.
        links << base + QStringLiteral("/r/") + QString::fromLatin1(token);
    }
    return true;
}

} // namespace korva::store
