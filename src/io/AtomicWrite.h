#pragma once
// Replaces a file's contents atomically: the new bytes go to a temporary file beside it, which takes
// the file's place only when everything was written. A crash, a full disk or a failed write leaves the
// previous file exactly as it was.
//
// Every file the program writes goes through here, so the checks of the target hold for all of them:
// - a folder, FIFO, device or socket is refused and stays as it is (a regular file never takes its
//   place, nothing is written into it);
// - one of the files the output was made from (`inputs`) is refused, also when it is reached through a
//   link or a second name: the resolved files are compared, not the written paths;
// - a link is followed: the file it points to is replaced, and the link stays a link;
// - a file that is replaced keeps its permissions; a new one gets those that `readers` asks for
//   (io/PrivateFiles.h), already while it is being written.

#include "io/PrivateFiles.h"
#include "io/WriteError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string_view>

namespace korva::io {

// Nothing when the file was written; else why not, with a message that names the file.
std::optional<WriteError> WriteFileAtomically(const QString& path, const QByteArray& bytes,
                                              const QStringList& inputs = {}, Readers readers = Readers::AsUsual);

// Takes the next piece of a file's contents; false when it could not be written.
using PieceSink = std::function<bool(std::string_view piece)>;

// The same for contents too large to hold in memory: `produce` hands them to the sink piece by piece
// and returns false when a piece was refused (then the file stays as it was).
std::optional<WriteError> WriteFileAtomically(const QString& path, const std::function<bool(const PieceSink&)>& produce,
                                              const QStringList& inputs = {}, Readers readers = Readers::AsUsual);

// The open file descriptor that `path` names on the command line, or -1 for a file: 1 for "-",
// /dev/stdout, /dev/fd/1 and /proc/self/fd/1, 2 for /dev/stderr and its other names, N for /dev/fd/N,
// also when reached through a link. Writing there means writing into the stream as it stands (appending
// where the shell said >>), never replacing the file behind it.
int OutputStreamOf(const QString& path);
// Whether `path` names standard output.
bool IsStandardOutputName(const QString& path);

} // namespace korva::io
