#pragma once
// A second running program (tests/support/LockHolder.cpp) for the tests of case locks. A test program
// using it defines KORVA_LOCK_HOLDER as the path of the lock_holder executable.

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace korva::test {

// A second running program, which holds the lock of a case file until it ends.
class LockHolder {
public:
    explicit LockHolder(const QString& casePath) {
        process_.start(QStringLiteral(KORVA_LOCK_HOLDER), {casePath});
        process_.waitForReadyRead(10000);
        answer_ = process_.readAllStandardOutput();
    }
    ~LockHolder() {
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Holds() const { return answer_ == "bereit\n"; }
    qint64 Pid() const { return process_.processId(); }
    // Ends it as a crash would, leaving its lock file behind.
    void Kill() {
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
    QByteArray answer_;
};

} // namespace korva::test
