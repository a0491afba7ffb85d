#include "io/AtomicWrite.h"

#include "io/CaseLock.h"
#include "io/FileAccess.h"
#include "io/Format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

#ifdef Q_OS_WIN
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#endif

namespace korva::io {

namespace {

// Links are followed one by one, so that a link to a file not yet there names the file to create.
bool ResolveLinks(const QString& path, QString& resolved, QString& reason) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            resolved = current;
            return true;
        }
        current = info.symLinkTarget();
    }
    reason = QStringLiteral("Die Verknüpfungen verweisen zu oft aufeinander oder im Kreis.");
    return false;
}

QString InputReason(const QString& input) {
    return Format(u"Das ist dieselbe Datei wie die Eingabe „%1“, und Korva wird sie nicht überschreiben.",
                  EscapeControls(QDir::toNativeSeparators(input)));
}

// A hidden name beside the target that no other writer draws: .korva-XXXXXX.tmp.
QString TemporaryName(const QString& folder) {
    const QString random =
        QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    return Format(u"%1/.korva-%2.tmp", folder, random);
}

QString NotRegularReason(FileKind kind) {
    return NotRegularText(kind) + QStringLiteral(" Korva ersetzt nur gewöhnliche Dateien.");
}

#ifdef Q_OS_UNIX
bool Fail(QString& reason, int error) {
    reason = SystemErrorText(error);
    return false;
}

// The rename is only durable once the folder's entry is on the disk; without this a power cut can
// bring back the previous file.
bool SyncFolder(const QByteArray& folder, QString& reason) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(reason, errno);
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP; // some file systems cannot
    const int error = errno;
    ::close(fd);
    return synced || Fail(reason, error);
}

bool WriteAll(int fd, std::string_view bytes, QString& reason) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return Fail(reason, n < 0 ? errno : EIO);
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file named like no other in `folder`, readable and writable as `mode` and the umask allow.
int CreateTemporary(const QString& folder, mode_t mode, QByteArray& name, QString& reason) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = TemporaryName(folder);
        name = QFile::encodeName(candidate);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            reason = errno == ENOENT
                         ? Format(u"Den Ordner „%1“ gibt es nicht.", EscapeControls(QDir::toNativeSeparators(folder)))
                         : SystemErrorText(errno);
            return -1;
        }
    }
    reason = SystemErrorText(EEXIST);
    return -1;
}

bool WriteResolved(const QString& target, const std::function<bool(const PieceSink&)>& produce,
                   const QStringList& inputs, Readers readers, QString& reason) {
    const QByteArray native = QFile::encodeName(target);
    struct stat st {};
    const bool exists = ::stat(native.constData(), &st) == 0;
    if (!exists && errno != ENOENT) {
        return Fail(reason, errno);
    }
    if (exists) {
        if (!S_ISREG(st.st_mode)) {
            reason = NotRegularReason(KindOfFile(target));
            return false;
        }
        for (const QString& input : inputs) {
            struct stat in {};
            if (::stat(QFile::encodeName(input).constData(), &in) == 0 && in.st_dev == st.st_dev &&
                in.st_ino == st.st_ino) {
                reason = InputReason(input);
                return false;
            }
        }
    }

    const QString folder = QFileInfo(target).absolutePath();
    QByteArray temporary;
    const bool privately = readers == Readers::OwnerOnly;
    const int fd = CreateTemporary(folder, privately ? 0600 : 0666, temporary, reason);
    if (fd < 0) {
        return false;
    }
    // The file keeps its permissions; a new one gets those of the umask, or the owner's alone whatever
    // the umask (which may have taken the owner's too).
    const bool moded = exists ? ::fchmod(fd, st.st_mode & 07777) == 0 : !privately || ::fchmod(fd, 0600) == 0;
    bool written = false;
    try {
        written = (moded || Fail(reason, errno)) &&
                  produce([fd, &reason](std::string_view piece) { return WriteAll(fd, piece, reason); }) &&
                  (::fsync(fd) == 0 || Fail(reason, errno));
    } catch (...) { // out of memory while the contents were made: no half file stays behind
        ::close(fd);
        ::unlink(temporary.constData());
        throw;
    }
    if (::close(fd) != 0 && written) {
        written = Fail(reason, errno);
    }
    if (written && ::rename(temporary.constData(), native.constData()) != 0) {
        written = Fail(reason, errno);
    }
    if (!written) {
        ::unlink(temporary.constData());
        return false;
    }
    // The new contents are in place; a folder that cannot be synced is reported all the same, since
    // the save is not yet safe from a power cut.
    return SyncFolder(QFile::encodeName(folder), reason);
}
#else
#ifdef Q_OS_WIN
// A private file is written to a temporary file that is the owner's alone from its creation on, which
// then replaces the target; QSaveFile's temporary would take the folder's access list for a while.
bool WriteOwnerOnly(const QString& target, const std::function<bool(const PieceSink&)>& produce, QString& reason) {
    const std::shared_ptr<void> descriptor = OwnerOnlySecurityDescriptor(false);
    if (!descriptor) {
        reason = QStringLiteral("Die Zugriffsrechte der Datei lassen sich nicht festlegen.");
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
    const QString folder = QFileInfo(target).absolutePath();
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = QDir::toNativeSeparators(TemporaryName(folder)).toStdWString();
        file =
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        reason = QStringLiteral("Die Datei lässt sich nicht anlegen.");
        return false;
    }
    bool written = false;
    try {
        written = produce([file](std::string_view piece) {
            while (!piece.empty()) {
                DWORD done = 0;
                const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(piece.size(), 1u << 30));
                if (!WriteFile(file, piece.data(), chunk, &done, nullptr) || done == 0) {
                    return false;
                }
                piece.remove_prefix(done);
            }
            return true;
        });
    } catch (...) { // out of memory while the contents were made: no half file stays behind
        CloseHandle(file);
        DeleteFileW(temporary.c_str());
        throw;
    }
    written = written && FlushFileBuffers(file);
    CloseHandle(file);
    const std::wstring native = QDir::toNativeSeparators(target).toStdWString();
    if (!written ||
        !MoveFileExW(temporary.c_str(), native.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        reason = QStringLiteral("Die Datei lässt sich nicht vollständig schreiben.");
        return false;
    }
    return true;
}
#endif

bool WriteResolved(const QString& target, const std::function<bool(const PieceSink&)>& produce,
                   const QStringList& inputs, Readers readers, QString& reason) {
    const QFileInfo info(target);
    if (info.exists()) {
        if (!info.isFile()) {
            reason = NotRegularReason(KindOfFile(target));
            return false;
        }
        for (const QString& input : inputs) {
            const QString canonical = QFileInfo(input).canonicalFilePath();
            if (!canonical.isEmpty() && canonical.compare(info.canonicalFilePath(), Qt::CaseInsensitive) == 0) {
                reason = InputReason(input);
                return false;
            }
        }
    }
#ifdef Q_OS_WIN
    // A replaced file keeps its access list, as on Unix it keeps its mode (a shared folder stays shared).
    if (readers == Readers::OwnerOnly && !info.exists()) {
        return WriteOwnerOnly(target, produce, reason);
    }
#else
    Q_UNUSED(readers);
#endif
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = QStringLiteral("Die Datei lässt sich nicht anlegen.");
        return false;
    }
    const bool written = produce([&file](std::string_view piece) {
        return file.write(piece.data(), static_cast<qint64>(piece.size())) == static_cast<qint64>(piece.size());
    });
    if (!written || !file.flush() || !file.commit()) {
        file.cancelWriting();
        reason = QStringLiteral("Die Datei lässt sich nicht vollständig schreiben.");
        return false;
    }
    return true;
}
#endif

} // namespace

std::optional<WriteError> WriteFileAtomically(const QString& path, const QByteArray& bytes, const QStringList& inputs,
                                              Readers readers) {
    return WriteFileAtomically(
        path,
        [&bytes](const PieceSink& sink) {
            return sink(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        },
        inputs, readers);
}

std::optional<WriteError> WriteFileAtomically(const QString& path, const std::function<bool(const PieceSink&)>& produce,
                                              const QStringList& inputs, Readers readers) {
    QString reason;
    if (path.isEmpty()) {
        reason = QStringLiteral("Es ist kein Dateiname angegeben.");
    } else if (QString target; ResolveLinks(path, target, reason)) {
        // A case that another running Korva has open is its to write: replacing it would lose the
        // answers given there since. This holds for every writer, the command line as much as the windows.
        if (!CaseLockedElsewhere(target, reason) && WriteResolved(target, produce, inputs, readers, reason)) {
            return std::nullopt;
        }
    }
    return WriteError{
        path, reason,
        Format(u"„%1“ lässt sich nicht schreiben: %2", EscapeControls(QDir::toNativeSeparators(path)), reason)};
}

int OutputStreamOf(const QString& path) {
    if (path == QLatin1String("-")) {
        return 1;
    }
#ifdef Q_OS_UNIX
    static const QRegularExpression names(
        Format(u"^/(?:dev/(stdout|stderr|fd/(\\d{1,9}))|proc/(?:self|thread-self|%1)/fd/(\\d{1,9}))$",
               QCoreApplication::applicationPid()));
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (int hops = 0; hops < 40 && !current.isEmpty(); ++hops) {
        const QRegularExpressionMatch m = names.match(current);
        if (m.hasMatch()) {
            if (m.captured(1) == QLatin1String("stdout")) {
                return 1;
            }
            if (m.captured(1) == QLatin1String("stderr")) {
                return 2;
            }
            return (m.capturedLength(2) > 0 ? m.captured(2) : m.captured(3)).toInt();
        }
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            break;
        }
        current = QDir::cleanPath(info.symLinkTarget());
    }
#endif
    return -1;
}

bool IsStandardOutputName(const QString& path) {
    return OutputStreamOf(path) == 1;
}

} // namespace korva::io
