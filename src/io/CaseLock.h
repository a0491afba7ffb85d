#pragma once
// The lock of a case file: a file beside it (the case's real path, links followed, plus ".lock") that a
// running program holds while it continues or saves the case, so that a second running copy does not
// open the same case and overwrite its answers. A lock left by a program that no longer runs (a crash,
// a power cut) is taken over. The lock file is its owner's alone, like the case.

#include <QString>

#include <memory>

class QLockFile;

namespace korva::io {

class CaseLock {
public:
    enum class Outcome {
        Locked,        // this program holds the lock now
        HeldElsewhere, // another running program holds it: the case must not be opened
        NotPossible,   // no lock can be made beside the file (a read-only folder); nobody else writes there either
    };

    CaseLock();
    ~CaseLock();
    CaseLock(const CaseLock&) = delete;
    CaseLock& operator=(const CaseLock&) = delete;

    // Takes the lock of the case file at `casePath`, giving up the one held before unless it is the same.
    // When another program holds it, the lock held before is kept and `refusal` says so in German.
    Outcome Acquire(const QString& casePath, QString& refusal);
    void Release();

private:
    std::unique_ptr<QLockFile> lock_;
    QString path_;
};

// The lock file of a case file: beside the file the path leads to, so that every name of it shares one.
QString CaseLockPath(const QString& casePath);
// Whether another running program holds the lock of the case file at `casePath`; `refusal` says so, and
// what is not done: `consequence`, by default that the file is not replaced here.
bool CaseLockedElsewhere(const QString& casePath, QString& refusal, const QString& consequence = {});

} // namespace korva::io
