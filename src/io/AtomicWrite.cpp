#include "io/AtomicWrite.h"

#include <QSaveFile>

namespace korva::io {

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString& reason) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    // QSaveFile buffers: a write that fails on the disk only shows at the flush, and commit() does not
    // report a failed flush, so the flush is checked here before the file may replace the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        file.cancelWriting();
        file.commit(); // discards the temporary file
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace korva::io
