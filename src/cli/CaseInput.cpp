#include "cli/CaseInput.h"

#include "io/CaseFile.h"
#include "io/CsvRatings.h"
#include "io/FileAccess.h"

#include <QFileInfo>

namespace korva::cli {

bool LooksLikeCaseFile(const QString& path) {
    if (QFileInfo(path).suffix().compare(QStringLiteral("sed"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // Read only from a regular file: a FIFO or a device is left to the reader's message.
    QByteArray start = io::ReadFileStart(path, 4096);
    if (start.startsWith("\xEF\xBB\xBF")) {
        start.remove(0, 3);
    }
    return start.trimmed().startsWith('{');
}

bool ReadCompleteCase(const QString& path, responce& record, QString& error, QStringList& warnings) {
    responce loaded = record;
    const io::CaseFileResult read = io::ReadCaseFile(path, loaded);
    if (!read.ok) {
        error = read.error;
        return false;
    }
    if (!IsComplete(loaded)) {
        error = QStringLiteral("%1: Der Fall ist nicht abgeschlossen (%2 von %3 Antworten liegen vor). Nur ein "
                               "abgeschlossener Fall lässt sich auswerten; setzen Sie ihn im Programm mit „Fall "
                               "öffnen“ fort.")
                    .arg(io::EscapeControls(QFileInfo(path).fileName()))
                    .arg(io::AnsweredCount(loaded))
                    .arg(loaded.ConceptCount * loaded.ScaleCount);
        return false;
    }
    record = std::move(loaded);
    warnings = read.warnings;
    return true;
}

bool ReadRatingsInput(const QString& path, responce& record, QString& error, QStringList& warnings) {
    if (LooksLikeCaseFile(path)) {
        return ReadCompleteCase(path, record, error, warnings);
    }
    return ReadRatingsCsv(path, record, error);
}

} // namespace korva::cli
