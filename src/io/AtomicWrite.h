#pragma once
// Replaces a file's contents atomically: the new bytes go to a temporary file beside it, which takes
// the file's place only when everything was written. A crash, a full disk or a failed write leaves the
// previous file exactly as it was.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace korva::io {

// False with the system's reason in `reason` when the file could not be written.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString& reason);

// The same for contents too large to hold in memory: `write` streams them into the temporary file and
// returns false when a write fails.
bool WriteFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& write, QString& reason);

} // namespace korva::io
