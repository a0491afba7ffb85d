#pragma once
// Running a command of the command line in a test, as the program would, with what it writes kept.

#include "cli/Cli.h"

#include <QCoreApplication>
#include <QStringList>

#include <string>

namespace korva::test {

// The command line needs an application object for its file and text functions.
inline void EnsureCoreApplication(const char* testName) {
    static int argc = 1;
    static std::string name = testName;
    static char* argv[] = {name.data(), nullptr};
    static QCoreApplication app(argc, argv);
}

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline CliResult RunCli(const QStringList& arguments) {
    CliResult r;
    r.status = cli::Execute(arguments, r.out, r.err);
    return r;
}

} // namespace korva::test
