#include "app/PrivacyOffer.h"

#include "case/CaseSession.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/PrivateFiles.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace korva {

namespace {

// The files asked about in this run, by their real path: a Nein holds until the program ends.
QSet<QString> asked;

// Only the owner can change who may read a file; a case of someone else's (an example shipped with the
// program, a colleague's file) is not the examiner's to close.
bool OwnFile(const QFileInfo& file) {
#ifdef Q_OS_UNIX
    return file.ownerId() == ::getuid();
#else
    Q_UNUSED(file);
    return true;
#endif
}

QString Shown(const QString& path) {
    return io::EscapeControls(QDir::toNativeSeparators(path));
}

} // namespace

void OfferToMakePrivate(const QString& path, QWidget* parent) {
    const QFileInfo file(QFileInfo(path).canonicalFilePath());
    if (!file.exists() || asked.contains(file.filePath()) || !OwnFile(file) || !io::ReadableByOthers(file.filePath())) {
        return;
    }
    asked.insert(file.filePath());
    const QString folder = file.absolutePath();
    const bool openFolder = cases::InCasesFolder(file.filePath()) && io::ReadableByOthers(folder);
    QString text = io::Format(u"Die Datei „%1“ können auch andere Benutzer dieses Computers lesen. Sie enthält "
                              "die Angaben und Antworten einer Person.",
                              Shown(file.filePath()));
    if (openFolder) {
        text += io::Format(u"\nAuch den Ordner der Fälle „%1“ können andere Benutzer öffnen.", Shown(folder));
    }
    text += openFolder ? QStringLiteral("\n\nSollen die Datei und der Ordner nur noch für Sie lesbar sein?")
                       : QStringLiteral("\n\nSoll die Datei nur noch für Sie lesbar sein?");
    if (platform::ShowMessage(platform::MessageType::Confirmation, text, platform::ButtonsYesNo, {}, parent) !=
        platform::MessageButton::Yes) {
        return;
    }
    QString reason;
    if (!io::MakeFilePrivate(file.filePath(), reason)) {
        platform::ShowMessage(platform::MessageType::Warning,
                              io::Format(u"Die Datei „%1“ lässt sich nicht schützen: %2\n\nSie bleibt, wie sie war.",
                                         Shown(file.filePath()), reason),
                              platform::ButtonsOk, {}, parent);
    }
    if (openFolder && !io::MakeFolderPrivate(folder, reason)) {
        platform::ShowMessage(platform::MessageType::Warning,
                              io::Format(u"Der Ordner „%1“ lässt sich nicht schützen: %2\n\nEr bleibt, wie er war.",
                                         Shown(folder), reason),
                              platform::ButtonsOk, {}, parent);
    }
}

} // namespace korva
