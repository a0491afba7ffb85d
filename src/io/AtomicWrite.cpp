#include "io/AtomicWrite.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace korva::io {

namespace {

#ifdef Q_OS_UNIX
QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// QSaveFile syncs the new file before the rename but ignores the result; a failed sync (a full or
// failing disk) must not count as saved.
bool SyncFile(int fd, QString& reason) {
    if (fd >= 0 && ::fsync(fd) != 0) {
        reason = SystemReason(errno);
        return false;
    }
    return true;
}

// The rename is only durable once the folder's entry is on the disk; without this a power cut can
// bring back the previous file.
bool SyncFolder(const QString& path, QString& reason) {
    const QByteArray folder = QFileInfo(path).absolutePath().toLocal8Bit();
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = SystemReason(errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP; // some file systems cannot
    if (!synced) {
        reason = SystemReason(errno);
    }
    ::close(fd);
    return synced;
}
#endif

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString& reason) {
    return WriteFileAtomically(
        path, [&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); }, reason);
}

bool WriteFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& write, QString& reason) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    // QSaveFile buffers: a write that fails on the disk only shows at the flush, and commit() does not
    // report a failed flush, so the flush is checked here before the file may replace the old one.
    bool written = write(file) && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        reason = file.errorString();
    }
#ifdef Q_OS_UNIX
    written = written && SyncFile(file.handle(), reason);
#endif
    if (!written) {
        file.cancelWriting();
        file.commit(); // discards the temporary file
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    // The new contents are in place; a folder that cannot be synced is reported all the same, since
    // the save is not yet safe from a power cut.
    if (!SyncFolder(path, reason)) {
        return false;
    }
#endif
    return true;
}

} // namespace korva::io
