// A second running program for the tests of leases: takes the lease of a case (store location and key
// as its arguments) and holds it until its standard input closes or it is killed. Prints "bereit" once
// it holds the lease, "besetzt" (exit 1) when it cannot take it.
#include "store/CaseStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        return 2;
    }
    QString error;
    const std::unique_ptr<korva::store::CaseStore> store =
        korva::store::OpenStore(QString::fromLocal8Bit(argv[1]), error);
    const std::unique_ptr<korva::store::CaseLease> lease =
        store ? store->Lease(QString::fromLocal8Bit(argv[2]), error) : nullptr;
    if (!lease) {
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
