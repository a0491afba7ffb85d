/*
 * Loads and saves lists of one entry per line. LoadList fetches the bytes under the size limit and
 * hands them to ParseList, which decodes them, checks each line and fills the caller's list only
 * at the very end. SaveList blanks the control characters that ParseList would refuse, then writes
 * the file in one atomic step.
 */
#include "io/ListFile.h"

#include "io/AtomicWrite.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/TextDecoding.h"

#include <QDir>
#include <QFileInfo>

namespace korva::io {

namespace {

QString Named(const QString& fileName) {
    return Format(u"„%1“", EscapeControls(QDir::toNativeSeparators(fileName)));
}

} // namespace

std::optional<ReadError> ParseList(const QByteArray& bytes, const QString& fileName, ListEntries& list,
                                   int maxEntries) {
    const DecodedText decoded = DecodeText(bytes);
    // `line` is above 0 only when the decoder can say where the trouble is; otherwise the message
    // names just the file.
    if (const QString refused = RefusedEncodingText(decoded); !refused.isEmpty()) {
        return ReadError{fileName, decoded.line,
                         decoded.line > 0
                             ? Format(u"Die Datei %1, Zeile %2: %3", Named(fileName), decoded.line, refused)
                             : Format(u"Die Datei %1: %2", Named(fileName), refused)};
    }
    // A NUL byte outside UTF-16 means a binary file, whatever its name says.
    if (!HasUtf16Bom(bytes) && bytes.contains('\0')) {
        return ReadError{
            fileName, 0,
            Format(u"Die Datei %1 ist keine Textdatei und kann nicht als Liste geladen werden.", Named(fileName))};
    }
    ListEntries read;
    // A final "\n" leaves an empty last piece, which is skipped like any other empty line. Empty
    // lines still count in `number`, so messages give the line as an editor shows it.
    const QStringList lines = decoded.text.split(QLatin1Char('\n'));
    for (qsizetype number = 1; number <= lines.size(); ++number) {
        QString line = lines[number - 1];
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        if (line.isEmpty()) {
            continue;
        }
        const qsizetype control = FindControlCharacter(line, false);
        if (control >= 0) {
            return ReadError{fileName, static_cast<int>(number),
                             Format(u"Die Datei %1, Zeile %2: Der Eintrag %3.", Named(fileName), number,
                                    ControlCharacterText(line[control]))};
        }
        // Counting goes on past the maximum, and later lines are still checked: 35 entries with a
        // maximum of 30 give 30 kept, total 35 and dropped 5.
        ++read.total;
        if (read.entries.size() < maxEntries) {
            read.entries << line;
        }
    }
    if (read.total == 0) {
        return ReadError{fileName, 0, Format(u"Die Datei %1 enthält keine Einträge.", Named(fileName))};
    }
    read.dropped = read.total - static_cast<int>(read.entries.size());
    // The only write to `list`; every error return comes before it.
    list = std::move(read);
    return std::nullopt;
}

std::optional<ReadError> LoadList(const QString& path, ListEntries& list, int maxEntries) {
    const FileRead read = ReadRegularFile(path, MaxListFileBytes);
    if (read.status == FileRead::Status::Ok) {
        return ParseList(read.bytes, path, list, maxEntries);
    }
    const QString message = ReadFailureText(read, QDir::toNativeSeparators(path), u"eine Liste", MaxListFileBytes);
    return ReadError{path, 0, message};
}

std::optional<WriteError> SaveList(const QString& path, const QStringList& entries) {
    QByteArray bytes;
    for (QString entry : entries) {
        // Makes a Windows line break one blank; BlankControls alone would turn it into two.
        entry.replace(QLatin1String("\r\n"), QLatin1String(" "));
        bytes += BlankControls(entry).toUtf8();
        bytes += '\n';
    }
    std::optional<WriteError> failed = WriteFileAtomically(path, bytes);
    if (failed) {
        failed->message = Format(u"Die Datei %1 konnte nicht gespeichert werden:\n%2", Named(path), failed->reason);
    }
    return failed;
}

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
    // "liste" with suffix "SKA" becomes "liste.SKA", while "liste.txt" keeps its own suffix. An
    // empty path stays empty instead of turning into ".SKA".
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + QLatin1Char('.') + suffix;
}

} // namespace korva::io
