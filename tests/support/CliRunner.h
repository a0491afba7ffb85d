#pragma once
// Running a command of the command line in a test, as the program would, with what it writes kept, and
// the set-up the command-line tests share: the application object and a folder of files to work on.

#include "CaseFixtures.h"
#include "cli/Cli.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

class CliFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureCoreApplication("korva_cli_test"); }
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
        return file.fileName();
    }
    QString WriteCase(const QString& name, const responce& record) const {
        return test::WriteCase(QDir(dir_.path()), name, record);
    }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

} // namespace korva::test
