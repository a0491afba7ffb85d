#include "cli/CaseInput.h"

#include "io/CaseFile.h"
#include "io/CsvRatings.h"

#include <QFile>
#include <QFileInfo>

namespace korva::cli {

bool LooksLikeCaseFile(const QString& path) {
    if (QFileInfo(path).suffix().compare(QStringLiteral("sed"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray start = file.read(4096);
    if (start.startsWith("\xEF\xBB\xBF")) {
        start.remove(0, 3);
    }
    return start.trimmed().startsWith('{');
}

bool ReadCompleteCase(const QString& path, responce& record, QString& error) {
    responce loaded = record;
    bool complete = false;
    const io::CaseFileResult read = io::ReadCaseFile(path, loaded, complete);
    if (!read.ok) {
        error = read.error;
        return false;
    }
    if (!complete) {
        int answered = 0;
        for (int c = 1; c <= loaded.ConceptCount; ++c) {
            for (int s = 1; s <= loaded.ScaleCount; ++s) {
                answered += io::ItemAnswered(loaded, false, c, s) ? 1 : 0;
            }
        }
        error = QStringLiteral("%1: Der Fall ist nicht abgeschlossen (%2 von %3 Antworten liegen vor). Nur ein "
                               "abgeschlossener Fall lässt sich auswerten; setzen Sie ihn im Programm mit „Fall "
                               "öffnen“ fort.")
                    .arg(QFileInfo(path).fileName())
                    .arg(answered)
                    .arg(loaded.ConceptCount * loaded.ScaleCount);
        return false;
    }
    record = std::move(loaded);
    return true;
}

bool ReadRatingsInput(const QString& path, responce& record, QString& error) {
    if (LooksLikeCaseFile(path)) {
        return ReadCompleteCase(path, record, error);
    }
    return ReadRatingsCsv(path, record, error);
}

} // namespace korva::cli
