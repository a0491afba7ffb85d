/*
 * Turns paths into checked file contents, and what goes wrong into German sentences.
 * ReadRegularFile and ReadFileStart both run through ReadRegular, which fills a FileRead with
 * status, kind and reason and, on success alone, the bytes; ReadFailureText then builds the full
 * message from it. A second group works on text: EscapeControls and EscapeBytes prepare names for
 * display, while FindControlCharacter and BlankControls share one rule for what a text field may
 * hold. On Unix the work is done with stat and descriptors, elsewhere with Qt's file classes. No
 * state is kept between calls.
 */
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/TextDecoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korva::io {

namespace {

// U+0080..U+009F: control characters as much as the C0 ones (U+009B starts an escape sequence on many
// terminals), though outside ASCII.
bool IsC1(char16_t u) {
    return u >= 0x80 && u <= 0x9F;
}

// Pads to two digits, or to four above U+00FF: 0x09 gives \x09, 0x1B gives \x1b and 0x20AC gives
// \x20ac.
QString Hex(char16_t u) {
    return QStringLiteral("\\x") + QString::number(uint(u), 16).rightJustified(u > 0xFF ? 4 : 2, QLatin1Char('0'));
}

#ifdef Q_OS_UNIX
FileKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Folder;
    }
    if (S_ISFIFO(mode)) {
        return FileKind::Fifo;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return FileKind::Device;
    }
    if (S_ISSOCK(mode)) {
        return FileKind::Socket;
    }
    return FileKind::Other;
}

// Reads at most `limit` bytes from the regular file at `path`; `result` says what was found. The type
// is checked by name before the file is opened (a FIFO would block open(), a device would never end)
// and again on the open descriptor, in case the name was given to something else in between.
void ReadRegular(const QString& path, qint64 limit, bool wholeFile, FileRead& result) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    auto fail = [&](int error) {
        // A path that uses a file as a folder, such as "a.txt/b", fails with ENOTDIR. It counts as
        // missing just like ENOENT and gets the same sentence; other errors keep the text for
        // their number.
        result.status = error == ENOENT || error == ENOTDIR ? FileRead::Status::Missing : FileRead::Status::Failed;
        result.reason = result.status == FileRead::Status::Missing ? QStringLiteral("Die Datei gibt es nicht.")
                                                                   : SystemErrorText(error);
    };
    // An empty name is reported as ENOENT without asking the system. Otherwise errno is read
    // straight after stat, before another call can change it.
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0) {
        fail(native.isEmpty() ? ENOENT : errno);
        return;
    }
    result.kind = KindOfMode(st.st_mode);
    if (result.kind != FileKind::Regular) {
        result.status = FileRead::Status::NotRegular;
        result.reason = NotRegularText(result.kind);
        return;
    }
    // Spares the read when the reported size already rules the file out. That size can be out of
    // date or 0 for a file that has content, so the bytes really read are counted again at the
    // end. When only the start is wanted, a larger file is no fault and is simply cut off.
    if (wholeFile && st.st_size > limit) {
        result.status = FileRead::Status::TooLarge;
        return;
    }
    // O_NONBLOCK keeps open() from waiting for a writer if the name has become a FIFO since stat.
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        fail(errno);
        return;
    }
    // fstat describes the file that was opened, whatever the name leads to by now, so this answer
    // holds for the reads below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.kind = KindOfMode(st.st_mode);
        result.status = FileRead::Status::NotRegular;
        result.reason = NotRegularText(result.kind == FileKind::Regular ? FileKind::Other : result.kind);
        ::close(fd);
        return;
    }
    // One byte past the limit tells a file that is too large from one that is exactly as large.
    const qint64 wanted = wholeFile ? limit + 1 : limit;
    QByteArray bytes;
    // Starts with the reported size plus one byte, capped at `wanted`. For a file of 5000 bytes
    // under a large limit that is 5001: the first read can fill 5000, and the spare byte lets the
    // next read return 0 and show the end without growing the buffer.
    bytes.resize(static_cast<qsizetype>(std::min<qint64>(wanted, std::max<qint64>(st.st_size, 0) + 1)));
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled >= wanted) {
                break;
            }
            // Reached when the file holds more than stat reported. The buffer doubles but starts
            // at 4096 at least: with a reported size of 0 it goes from 1 byte to 4096, then 8192,
            // and so on up to `wanted`.
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(wanted, std::max<qint64>(filled * 2, 4096))));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        // A signal arrived before any byte was read; nothing is lost, so the same read is tried
        // again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Saved first, because close() may set errno itself.
            const int error = errno;
            ::close(fd);
            fail(error);
            return;
        }
        if (n == 0) {
            break;
        }
        filled += n;
    }
    ::close(fd);
    // Cuts off the unused rest of the buffer, which is usually at least the spare byte.
    bytes.resize(static_cast<qsizetype>(filled));
    if (wholeFile && filled > limit) {
        result.status = FileRead::Status::TooLarge;
        return;
    }
    result.status = FileRead::Status::Ok;
    result.bytes = std::move(bytes);
}
#else
void ReadRegular(const QString& path, qint64 limit, bool wholeFile, FileRead& result) {
    result.kind = KindOfFile(path);
    if (result.kind == FileKind::Missing) {
        result.status = FileRead::Status::Missing;
        result.reason = QStringLiteral("Die Datei gibt es nicht.");
        return;
    }
    if (result.kind != FileKind::Regular) {
        result.status = FileRead::Status::NotRegular;
        result.reason = NotRegularText(result.kind);
        return;
    }
    QFile file(path);
    if (wholeFile && file.size() > limit) {
        result.status = FileRead::Status::TooLarge;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // The status stays Failed, the value a new FileRead starts with; this branch relies on
        // `result` coming in fresh.
        result.reason = QStringLiteral("Die Datei lässt sich nicht öffnen.");
        return;
    }
    QByteArray bytes = file.read(wholeFile ? limit + 1 : limit);
    // QFile::read returns an empty array both at the end of the file and after an error, so only
    // error() tells an empty file from a failed read.
    if (file.error() != QFileDevice::NoError) {
        result.reason = QStringLiteral("Die Datei lässt sich nicht lesen.");
        return;
    }
    if (wholeFile && bytes.size() > limit) {
        result.status = FileRead::Status::TooLarge;
        return;
    }
    result.status = FileRead::Status::Ok;
    result.bytes = std::move(bytes);
}
#endif

} // namespace

// Backslashes are kept as they are, so a text that already holds the characters \x1b looks the
// same as an escaped one. The result is meant for display and cannot be turned back.
QString EscapeControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u == 0x7F || IsC1(u)) {
            out += Hex(u);
        } else {
            out += ch;
        }
    }
    return out;
}

// Walks the bytes one UTF-8 sequence at a time. A length of 0 marks a byte that starts no valid
// sequence; it is escaped alone and the scan resumes at the next byte, so one bad byte does not
// spoil the rest. The Windows-1252 bytes of "März" become M\xe4rz.
QString EscapeBytes(QByteArrayView bytes) {
    QString out;
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = Utf8SequenceAt(bytes, at);
        if (length == 0) {
            // The cast to unsigned char matters where char is signed: 0xE4 would otherwise widen
            // to 0xFFE4 and print as \xffe4.
            out += Hex(static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        out += EscapeControls(QString::fromUtf8(bytes.sliced(at, length)));
        at += length;
    }
    return out;
}

QString FileIdentity(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return QString();
    }
    // Device and inode number together name a file; the inode number alone is unique only within
    // one file system.
    return Format(u"%1:%2", static_cast<qulonglong>(st.st_dev), static_cast<qulonglong>(st.st_ino));
#else
    // Lower case makes spellings that differ only in letter case compare equal. A missing file
    // gives an empty canonical path and so an empty identity.
    return QFileInfo(path).canonicalFilePath().toLower();
#endif
}

bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return false;
    }
    const QString resolved = QFileInfo(a).canonicalFilePath();
    // Two missing files both resolve to an empty path and would compare equal without the first
    // test.
    return !resolved.isEmpty() && resolved == QFileInfo(b).canonicalFilePath();
}

QStringList UndecodableNamesIn(const QString& folder, QLatin1String suffix) {
    QStringList names;
#ifdef Q_OS_UNIX
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        // The size test comes first because last() needs at least that many bytes; it also passes
        // over a name that is nothing but the suffix.
        if (name.size() > suffix.size() && !IsValidUtf8(name) &&
            QLatin1String(name.last(suffix.size())).compare(suffix, Qt::CaseInsensitive) == 0) {
            names << EscapeBytes(name);
        }
    }
    ::closedir(dir);
    // readdir gives no useful order, so sorting keeps the list the same from call to call.
    names.sort();
#else
    Q_UNUSED(folder);
    Q_UNUSED(suffix);
#endif
    return names;
}

qsizetype FindControlCharacter(const QString& text, bool lineBreaksAllowed) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // DEL (U+007F) passes here, and BlankControls leaves it too, although EscapeControls
        // escapes it. The first two must keep agreeing, or a text blanked for saving could be
        // refused on reading.
        if ((u >= 0x20 && !IsC1(u)) || u == u'\t') {
            continue;
        }
        if (lineBreaksAllowed && (u == u'\n' || u == u'\r')) {
            continue;
        }
        return i;
    }
    return -1;
}

QString BlankControls(const QString& text) {
    QString out = text;
    for (QChar& ch : out) {
        if ((ch.unicode() < 0x20 || IsC1(ch.unicode())) && ch != QLatin1Char('\t')) {
            ch = QLatin1Char(' ');
        }
    }
    return out;
}

QString ControlCharacterText(QChar ch) {
    return Format(u"enthält ein Steuerzeichen (%1)", Hex(ch.unicode()));
}

// The codes inside #ifdef are not defined on every platform. A number without a case of its own
// still gives a full sentence that quotes it.
QString SystemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei.");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("Der Speicherplatz, der Ihnen auf dem Datenträger zusteht (Quota), ist aufgebraucht.");
#endif
    case EACCES:
    case EPERM:
        return QStringLiteral("Dafür fehlt die Berechtigung.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case EIO:
        return QStringLiteral("Beim Zugriff auf den Datenträger ist ein Ein-/Ausgabefehler aufgetreten.");
    case EFBIG:
        return QStringLiteral("Die Datei würde größer, als das System erlaubt.");
    case ENOENT:
        return QStringLiteral("Die Datei oder ihr Ordner existiert nicht.");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfads ist kein Ordner.");
    case EISDIR:
        return QStringLiteral("Das ist ein Ordner, keine Datei.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Name ist zu lang.");
#ifdef ELOOP
    case ELOOP:
        return QStringLiteral("Die Verknüpfungen verweisen zu oft aufeinander oder im Kreis.");
#endif
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien geöffnet.");
    case ENOMEM:
        return QStringLiteral("Der Arbeitsspeicher reicht nicht aus.");
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return QStringLiteral("Die Datei wird gerade benutzt.");
    case EEXIST:
        return QStringLiteral("Die Datei gibt es bereits.");
    case EXDEV:
        return QStringLiteral("Die Datei liegt auf einem anderen Datenträger.");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Das Gerät ist nicht verfügbar.");
    case EAGAIN:
        return QStringLiteral("Die Datei ist vorübergehend nicht verfügbar.");
    case EINTR:
        return QStringLiteral("Der Vorgang wurde unterbrochen.");
    case EBADF:
        return QStringLiteral("Die Ausgabe ist geschlossen.");
    case EPIPE:
        return QStringLiteral("Das Programm, das die Ausgabe lesen sollte, hat sie geschlossen.");
#ifdef ESTALE
    case ESTALE:
        return QStringLiteral("Die Datei auf dem Netzlaufwerk ist nicht mehr erreichbar.");
#endif
#ifdef ETIMEDOUT
    case ETIMEDOUT:
        return QStringLiteral("Das Netzlaufwerk antwortet nicht.");
#endif
    default:
        return Format(u"Das System meldet den Fehler Nummer %1.", error);
    }
}

FileKind KindOfFile(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // Any failure of stat counts as Missing, including a folder on the way that may not be
    // searched.
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0) {
        return FileKind::Missing;
    }
    return KindOfMode(st.st_mode);
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        return FileKind::Missing;
    }
    if (info.isDir()) {
        return FileKind::Folder;
    }
    return info.isFile() ? FileKind::Regular : FileKind::Other;
#endif
}

QString NotRegularText(FileKind kind) {
    switch (kind) {
    case FileKind::Folder:
        return QStringLiteral("Das ist ein Ordner, keine Datei.");
    case FileKind::Fifo:
        return QStringLiteral("Das ist eine benannte Pipe (FIFO), keine gewöhnliche Datei.");
    case FileKind::Device:
        return QStringLiteral("Das ist ein Gerät, keine gewöhnliche Datei.");
    case FileKind::Socket:
        return QStringLiteral("Das ist ein Socket, keine gewöhnliche Datei.");
    case FileKind::Missing:
    case FileKind::Regular:
    case FileKind::Other:
        break;
    }
    return QStringLiteral("Das ist keine gewöhnliche Datei.");
}

FileRead ReadRegularFile(const QString& path, qint64 maxBytes) {
    FileRead result;
    ReadRegular(path, maxBytes, true, result);
    return result;
}

// `maxBytes` has to be the limit the file was read with, since the message quotes it. The reason
// is used only in the last sentence; Missing and TooLarge have wording of their own.
QString ReadFailureText(const FileRead& read, const QString& shown, QStringView content, qint64 maxBytes) {
    const QString named = EscapeControls(shown);
    switch (read.status) {
    case FileRead::Status::Missing:
        return Format(u"Die Datei „%1“ gibt es nicht.", named);
    case FileRead::Status::TooLarge:
        // Whole mebibytes are shown as MiB, other limits as KiB: 1048576 gives "1 MiB", 65536
        // gives "64 KiB".
        return maxBytes % (1024 * 1024) == 0
                   ? Format(u"Die Datei „%1“ ist zu groß für %2 (höchstens %3 MiB).", named, content,
                            maxBytes / (1024 * 1024))
                   : Format(u"Die Datei „%1“ ist zu groß für %2 (höchstens %3 KiB).", named, content, maxBytes / 1024);
    case FileRead::Status::Ok:
    case FileRead::Status::NotRegular:
    case FileRead::Status::Failed:
        break;
    }
    return Format(u"„%1“ lässt sich nicht lesen: %2", named, read.reason);
}

QByteArray ReadFileStart(const QString& path, qint64 count) {
    FileRead result;
    ReadRegular(path, count, false, result);
    // The status is dropped, so an empty result can mean an empty file as well as one that was
    // refused or failed.
    return result.bytes;
}

} // namespace korva::io
