#include "io/CaseLock.h"

#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/PrivateFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace korva::io {

namespace {

std::unique_ptr<QLockFile> MakeLock(const QString& lockPath) {
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only a dead holder makes a lock stale: a case may stay open for hours.
    lock->setStaleLockTime(0);
    return lock;
}

// A program killed between making its lock file and writing its process into it leaves a file that
// names no holder; Qt keeps such a file forever when locks have no age limit, which would shut the case
// for good. A holder writes its process within microseconds, so a nameless lock some seconds old is
// taken as left behind and removed.
constexpr qint64 NamelessLockGraceMs = 3000;

bool TryLock(QLockFile& lock, const QString& lockPath) {
    if (lock.tryLock(0)) {
        return true;
    }
    qint64 pid = 0;
    QString host;
    QString app;
    if (lock.error() != QLockFile::LockFailedError || lock.getLockInfo(&pid, &host, &app)) {
        return false;
    }
    const QDateTime modified = QFileInfo(lockPath).lastModified();
    if (!modified.isValid() || qAbs(modified.msecsTo(QDateTime::currentDateTime())) < NamelessLockGraceMs) {
        return false;
    }
    return lock.removeStaleLockFile() && lock.tryLock(0);
}

// `consequence` says what is not done, so that the other program keeps every answer.
QString Refusal(const QString& casePath, const QLockFile& lock, const QString& lockPath, const QString& consequence) {
    qint64 pid = 0;
    QString host;
    QString app;
    QString holder;
    if (lock.getLockInfo(&pid, &host, &app)) {
        holder = Format(u" (Prozess %1 auf dem Rechner „%2“)", pid, EscapeControls(host));
    }
    // The lock's path on a line of its own, where the box keeps it whole.
    return Format(u"Der Fall „%1“ ist bereits in einem anderen laufenden Korva geöffnet%2. %3\n"
                  "Läuft dort kein Korva mehr, löschen Sie die Datei\n„%4“.",
                  EscapeControls(QFileInfo(casePath).fileName()), holder, consequence,
                  EscapeControls(QDir::toNativeSeparators(lockPath)));
}

// Whether the lock at `lockPath` is held by a running program other than this one; the lock file is
// left as it was found.
bool HeldByOther(QLockFile& lock, const QString& lockPath) {
    if (TryLock(lock, lockPath)) {
        return false;
    }
    qint64 pid = 0;
    QString host;
    QString app;
    return lock.error() == QLockFile::LockFailedError &&
           !(lock.getLockInfo(&pid, &host, &app) && pid == QCoreApplication::applicationPid());
}

} // namespace

CaseLock::CaseLock() = default;

CaseLock::~CaseLock() {
    Release();
}

QString CaseLockPath(const QString& casePath) {
    const QFileInfo info(casePath);
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) { // not written yet: beside it in its folder
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        real = folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
    }
    return real + QStringLiteral(".lock");
}

CaseLock::Outcome CaseLock::Acquire(const QString& casePath, QString& refusal) {
    const QString lockPath = CaseLockPath(casePath);
    if (lock_ && lockPath == path_) {
        return Outcome::Locked;
    }
    std::unique_ptr<QLockFile> lock = MakeLock(lockPath);
    if (!TryLock(*lock, lockPath)) {
        if (lock->error() == QLockFile::LockFailedError) {
            refusal = Refusal(
                casePath, *lock, lockPath,
                QStringLiteral("Damit dort keine Antworten überschrieben werden, wird er hier nicht geöffnet."));
            return Outcome::HeldElsewhere;
        }
        Release();
        return Outcome::NotPossible;
    }
    // The lock names the case; like the case, it is the owner's alone. What it holds (the program's
    // process and computer) is no secret, so a lock whose rights cannot be changed still serves.
    QString ignored;
    MakeFilePrivate(lockPath, ignored);
    Release();
    lock_ = std::move(lock);
    path_ = lockPath;
    return Outcome::Locked;
}

void CaseLock::Release() {
    lock_.reset(); // unlocks and removes the lock file
    path_.clear();
}

bool CaseLockedElsewhere(const QString& casePath, QString& refusal, const QString& consequence) {
    const QString lockPath = CaseLockPath(casePath);
    if (!QFileInfo::exists(lockPath)) {
        return false;
    }
    std::unique_ptr<QLockFile> lock = MakeLock(lockPath);
    if (!HeldByOther(*lock, lockPath)) {
        return false;
    }
    refusal = Refusal(casePath, *lock, lockPath,
                      consequence.isEmpty() ? QStringLiteral("Damit dort keine Antworten verloren gehen, wird die "
                                                             "Datei hier nicht ersetzt.")
                                            : consequence);
    return true;
}

} // namespace korva::io
