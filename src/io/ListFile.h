#pragma once
// Scale lists (*.SKA) and concept lists (*.BEG) of the new-case form: plain text, one entry per line.
//
// Written as UTF-8 without a byte-order mark, lines ended by "\n", replaced atomically. Read as UTF-8
// (a byte-order mark is dropped; a UTF-16 file with its byte-order mark is read too); a file that is not
// valid UTF-8 is read as Windows-1252, the encoding of German text files written on Windows. Line ends
// may be "\n" or "\r\n"; empty lines are skipped, every other line is one entry exactly as it stands. A
// line with a control character other than tab is refused with the file's name and the line.

#include "io/ReadError.h"
#include "io/WriteError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva::io {

// Rows of each list in the new-case form.
inline constexpr int MaxListEntries = 30;
// Anything larger is certainly no list of at most a few dozen short lines.
inline constexpr qint64 MaxListFileBytes = 1024 * 1024;

// File dialog filters, in the bar form of platform/Dialogs.h.
inline QString ScaleListFilter() {
    return QStringLiteral("SD - Skalen (*.SKA)|*.SKA");
}
inline QString ConceptListFilter() {
    return QStringLiteral("SD - Begriffe (*.BEG)|*.BEG");
}
inline constexpr const char* ScaleListSuffix = "SKA";
inline constexpr const char* ConceptListSuffix = "BEG";

struct ListEntries {
    QStringList entries; // at most the asked maximum, in file order
    int total = 0;       // entries the file holds
    int dropped = 0;     // entries past the maximum, left out
};

// Reads the list at `path` into `list`. Never throws; on failure `list` stays as it was and the error
// (which names the file by the path given) says what is wrong.
std::optional<ReadError> LoadList(const QString& path, ListEntries& list, int maxEntries = MaxListEntries);
// The same for bytes already in memory; `fileName` is only used in messages.
std::optional<ReadError> ParseList(const QByteArray& bytes, const QString& fileName, ListEntries& list,
                                   int maxEntries = MaxListEntries);

// Writes the entries, one per line; an existing file is replaced only once the new one is complete.
// Line breaks and other control characters (tab aside) inside an entry become blanks so that each entry stays one line.
// On failure the message names the file.
std::optional<WriteError> SaveList(const QString& path, const QStringList& entries);

// `path` with ".suffix" appended when its file name has no suffix of its own.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

} // namespace korva::io
