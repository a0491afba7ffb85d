#include "study/CaseListing.h"

#include "io/Format.h"
#include "study/StudyCase.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace korva::study {

QString ListedCase::state() const {
    if (!readable()) {
        return QString();
    }
    if (complete()) {
        return QStringLiteral("vollständig");
    }
    return io::Format(u"%1 von %2 Antworten", answered, scales * concepts);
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

CaseListing ListCaseFolder(const QString& folder) {
    CaseListing listing;
    const QFileInfo info(folder);
    if (!info.isDir()) {
        listing.error = io::Format(u"Den Ordner „%1“ gibt es nicht.", QDir::toNativeSeparators(folder));
        return listing;
    }
    if (!info.isReadable() || !info.isExecutable()) {
        listing.error = io::Format(u"Der Ordner „%1“ lässt sich nicht lesen.", QDir::toNativeSeparators(folder));
        return listing;
    }
    const QStringList paths = CaseFilesInFolder(folder);
    listing.cases.reserve(static_cast<std::size_t>(paths.size()));
    auto read = std::make_unique<StudyCase>(); // a case record is a few kilobytes: one for every file
    for (const QString& path : paths) {
        const QFileInfo file(path);
        ListedCase listed;
        listed.path = path;
        listed.fileName = file.fileName();
        listed.lastChange = file.lastModified();
        if (const std::optional<io::ReadError> failed = ReadStudyCase(path, *read)) {
            listed.error = failed->message;
        } else {
            const responce& r = read->record;
            listed.name = QString::fromStdString(r.Name);
            listed.birthDate = QString::fromStdString(r.BirthDate);
            listed.testDate = QString::fromStdString(r.TestDate);
            listed.scales = r.ScaleCount;
            listed.concepts = r.ConceptCount;
            listed.answered = AnsweredCount(r);
        }
        listing.cases.push_back(std::move(listed));
    }
    listing.ok = true;
    return listing;
}

} // namespace korva::study
