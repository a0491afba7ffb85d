#include "io/ListFile.h"

#include "io/AtomicWrite.h"
#include "io/FileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace korva::io {

namespace {

QString Named(const QString& fileName) {
    return QStringLiteral("„%1“").arg(EscapeControls(QDir::toNativeSeparators(fileName)));
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned codes keep their C1 value.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b <= 0x9F ? QChar(Cp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

bool HasUtf16Bom(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

} // namespace

QString DecodeListText(const QByteArray& bytes) {
    if (HasUtf16Bom(bytes)) {
        QStringDecoder utf16(QStringDecoder::Utf16, QStringDecoder::Flag::Stateless);
        const QString text = utf16(bytes);
        if (!utf16.hasError()) {
            return text;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes); // drops a UTF-8 byte-order mark
    if (!utf8.hasError()) {
        return text;
    }
    return FromWindows1252(bytes);
}

std::optional<ReadError> ParseList(const QByteArray& bytes, const QString& fileName, ListEntries& list,
                                   int maxEntries) {
    // A NUL byte outside UTF-16 means a binary file, whatever its name says.
    if (!HasUtf16Bom(bytes) && bytes.contains('\0')) {
        return ReadError{fileName, 0,
                         QStringLiteral("Die Datei %1 ist keine Textdatei und kann nicht als Liste geladen werden.")
                             .arg(Named(fileName))};
    }
    ListEntries read;
    const QStringList lines = DecodeListText(bytes).split(QLatin1Char('\n'));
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
                             QStringLiteral("Die Datei %1, Zeile %2: Der Eintrag %3.")
                                 .arg(Named(fileName))
                                 .arg(number)
                                 .arg(ControlCharacterText(line[control]))};
        }
        ++read.total;
        if (read.entries.size() < maxEntries) {
            read.entries << line;
        }
    }
    if (read.total == 0) {
        return ReadError{fileName, 0, QStringLiteral("Die Datei %1 enthält keine Einträge.").arg(Named(fileName))};
    }
    read.dropped = read.total - static_cast<int>(read.entries.size());
    list = std::move(read);
    return std::nullopt;
}

std::optional<ReadError> LoadList(const QString& path, ListEntries& list, int maxEntries) {
    const FileRead read = ReadRegularFile(path, MaxListFileBytes);
    QString message;
    switch (read.status) {
    case FileRead::Status::Ok:
        return ParseList(read.bytes, path, list, maxEntries);
    case FileRead::Status::Missing:
        message = QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(Named(path));
        break;
    case FileRead::Status::NotRegular:
        message = QStringLiteral("%1 kann nicht als Liste geladen werden: %2").arg(Named(path), read.reason);
        break;
    case FileRead::Status::TooLarge:
        message = QStringLiteral("Die Datei %1 ist zu groß für eine Liste (höchstens %2 KB).")
                      .arg(Named(path))
                      .arg(MaxListFileBytes / 1024);
        break;
    case FileRead::Status::Failed:
        message = QStringLiteral("Die Datei %1 kann nicht gelesen werden:\n%2").arg(Named(path), read.reason);
        break;
    }
    return ReadError{path, 0, message};
}

bool SaveList(const QString& path, const QStringList& entries, QString& error) {
    QByteArray bytes;
    for (QString entry : entries) {
        entry.replace(QLatin1String("\r\n"), QLatin1String(" "));
        bytes += BlankControls(entry).toUtf8();
        bytes += '\n';
    }
    QString reason;
    if (!WriteFileAtomically(path, bytes, reason)) {
        error = QStringLiteral("Die Datei %1 konnte nicht gespeichert werden:\n%2").arg(Named(path), reason);
        return false;
    }
    return true;
}

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + QLatin1Char('.') + suffix;
}

} // namespace korva::io
