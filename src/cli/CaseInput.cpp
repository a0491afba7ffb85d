/*
 * Chooses between the case reader and the CSV reader by a path's suffix or first character, and
 * fills a record with the ratings. A case file is read into a copy and must be complete before it
 * is handed over, so a refused one leaves the caller's record and warnings as they were.
 */
#include "cli/CaseInput.h"

#include "io/CaseFile.h"
#include "io/CsvRatings.h"
#include "io/FileAccess.h"
#include "io/Format.h"

#include <QFileInfo>

namespace korva::cli {

bool LooksLikeCaseFile(const QString& path) {
    // The suffix decides alone, so a damaged *.sed file gets the case reader's message, not one
    // about a table.
    if (QFileInfo(path).suffix().compare(QStringLiteral("sed"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // Read only from a regular file: a FIFO or a device is left to the reader's message.
    QByteArray start = io::ReadFileStart(path, 4096);
    // trimmed() does not remove a UTF-8 byte order mark, which would hide the brace behind it.
    if (start.startsWith("\xEF\xBB\xBF")) {
        start.remove(0, 3);
    }
    return start.trimmed().startsWith('{');
}

std::optional<io::ReadError> ReadCompleteCase(const QString& path, responce& record, QStringList& warnings) {
    responce loaded = record;
    QStringList notes;
    if (std::optional<io::ReadError> failed = io::ReadCaseFile(path, loaded, &notes)) {
        return failed;
    }
    if (!IsComplete(loaded)) {
        const QString fileName = QFileInfo(path).fileName();
        return io::ReadError{
            fileName, 0,
            io::Format(u"%1: Der Fall ist nicht abgeschlossen (%2 von %3 Antworten liegen vor). Nur ein "
                       "abgeschlossener Fall lässt sich auswerten; setzen Sie ihn im Programm mit „Fall "
                       "öffnen“ fort.",
                       io::EscapeControls(fileName), io::AnsweredCount(loaded),
                       loaded.ConceptCount * loaded.ScaleCount)};
    }
    record = std::move(loaded);
    warnings = notes;
    return std::nullopt;
}

std::optional<io::ReadError> ReadRatingsInput(const QString& path, responce& record, QStringList& warnings) {
    if (LooksLikeCaseFile(path)) {
        return ReadCompleteCase(path, record, warnings);
    }
    // A table leaves `warnings` untouched.
    return io::ReadRatingsCsv(path, record);
}

} // namespace korva::cli
