/*
 * Builds the list of a folder's cases by reading each file once and keeping just the values a list
 * shows. Given the previous listing, it copies the entries of files whose size and time are
 * unchanged and reads the others. A folder that cannot be listed gives an error for the whole
 * listing, an unreadable file one in its own entry.
 */
#include "study/CaseListing.h"

#include "io/CaseInvitation.h"
#include "io/Format.h"
#include "study/StudyCase.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace korva::study {

QString ListedCase::state() const {
    if (!readable()) {
        return QString();
    }
    if (complete()) {
        return QStringLiteral("vollständig");
    }
    // With 3 scales, 4 concepts and 5 answers this is "5 von 12 Antworten". A complete case has
    // returned above, invited or not.
    const QString progress = io::Format(u"%1 von %2 Antworten", answered, scales * concepts);
    if (invited) {
        return (answered == 0 ? QStringLiteral("eingeladen: ") : QStringLiteral("in Bearbeitung: ")) + progress;
    }
    return progress;
}

QStringList CaseFilesInFolder(const QString& folder) {
    // Without QDir::System, pipes and devices are not listed: opening one would block or never end.
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.sed")}, QDir::Files, QDir::Name);
    QStringList paths;
    paths.reserve(entries.size());
    for (const QFileInfo& entry : entries) {
        paths << entry.filePath();
    }
    return paths;
}

CaseListing ListCaseFolder(const QString& folder, const CaseListing* previous) {
    CaseListing listing;
    const QFileInfo info(folder);
    if (!info.isDir()) {
        listing.error = io::Format(u"Den Ordner „%1“ gibt es nicht.", QDir::toNativeSeparators(folder));
        return listing;
    }
    // On Unix a folder needs the execute right as well: without it the names can be listed but the
    // files not opened.
    if (!info.isReadable() || !info.isExecutable()) {
        listing.error = io::Format(u"Der Ordner „%1“ lässt sich nicht lesen.", QDir::toNativeSeparators(folder));
        return listing;
    }
    const QStringList paths = CaseFilesInFolder(folder);
    listing.cases.reserve(static_cast<std::size_t>(paths.size()));
    // Points into previous->cases, which must stay unchanged during the call.
    QHash<QString, const ListedCase*> listedBefore;
    if (previous != nullptr) {
        for (const ListedCase& old : previous->cases) {
            listedBefore.insert(old.path, &old);
        }
    }
    const auto unchanged = [&listedBefore](const QString& path, const QFileInfo& file) -> const ListedCase* {
        const ListedCase* old = listedBefore.value(path, nullptr);
        // Every save replaces the file: a changed case has another time, nearly always another size too.
        return old != nullptr && old->size == file.size() && old->lastChange == file.lastModified() ? old : nullptr;
    };
    auto read = std::make_unique<StudyCase>(); // a case record is a few kilobytes: one for every file
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (const ListedCase* old = unchanged(path, file)) {
            // Copies the error too: an unreadable file keeps its message without another try until
            // it changes.
            listing.cases.push_back(*old);
            continue;
        }
        ListedCase listed;
        listed.path = path;
        listed.fileName = file.fileName();
        // Time and size are taken before the file is read: if it is replaced in between, the entry
        // keeps the older values and the next listing reads it again.
        listed.lastChange = file.lastModified();
        listed.size = file.size();
        io::CaseInvitation invitation;
        if (const std::optional<io::ReadError> failed = ReadStudyCase(path, *read, nullptr, &invitation)) {
            listed.error = failed->message;
        } else {
            const responce& r = read->record;
            listed.name = QString::fromStdString(r.Name);
            listed.birthDate = QString::fromStdString(r.BirthDate);
            listed.testDate = QString::fromStdString(r.TestDate);
            listed.scales = r.ScaleCount;
            listed.concepts = r.ConceptCount;
            listed.answered = AnsweredCount(r);
            listed.invited = !invitation.TokenSha256.empty();
        }
        listing.cases.push_back(std::move(listed));
    }
    // Also for an empty folder, or one with unreadable files.
    listing.ok = true;
    return listing;
}

} // namespace korva::study
