#pragma once
// Files and folders that only their owner may read. A case holds health-related data of a named person,
// so case files are written readable and writable by their owner only (0600 on Unix, an access list
// with the owner alone on Windows), and the folder of the cases is entered by its owner only (0700),
// whatever the umask or the folder's inherited permissions.

#include <QString>

#ifdef Q_OS_WIN
#include <memory>
#endif

namespace korva::io {

// Who may read a new file that the program writes. A file that is replaced keeps its permissions
// either way: they were set, or accepted, by its owner.
enum class Readers {
    AsUsual,   // what the umask (on Windows the folder) gives
    OwnerOnly, // the owner alone, from the first byte on
};

// Creates the folder (and the folders above it that are missing) for the owner alone, or takes the
// rights of others away from it when it exists. False with a German reason (a sentence, without the
// folder's name) when that is not possible.
bool MakeFolderPrivate(const QString& folder, QString& reason);

// Whether others than the owner may read the file or enter the folder at `path` (links followed).
bool ReadableByOthers(const QString& path);

// Makes the file at `path` readable and writable by its owner alone. False with a German reason.
bool MakeFilePrivate(const QString& path, QString& reason);

#ifdef Q_OS_WIN
// A SECURITY_DESCRIPTOR that gives the user (and the system) alone access and inherits nothing from the
// folder above; a folder's passes on to what is made in it. Null when it cannot be built.
std::shared_ptr<void> OwnerOnlySecurityDescriptor(bool folder);
#endif

} // namespace korva::io
