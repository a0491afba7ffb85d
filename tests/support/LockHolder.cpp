// A second running program for the tests of case locks: holds the lock of the case file named as its
// argument until its standard input closes or it is killed. Prints "bereit" once it holds the lock,
// "besetzt" (exit 1) when another program holds it.
#include "io/CaseLock.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        return 2;
    }
    korva::io::CaseLock lock;
    QString refusal;
    if (lock.Acquire(QString::fromLocal8Bit(argv[1]), refusal) != korva::io::CaseLock::Outcome::Locked) {
        std::fputs("besetzt\n", stdout);
        return 1;
    }
    std::fputs("bereit\n", stdout);
    std::fflush(stdout);
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}
