// A session of a test's own: the case's file and its lock are the scope's while it lives, and the session
// around it is as it was afterwards.
#include "case/CaseSession.h"

#include "CaseFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korva;
using cases::CaseFilePath;
using cases::CaseOpened;
using cases::CaseSessionScope;
using cases::CaseWasOpened;

// The inner scope is nested in the outer one, so the test sees both what a new scope hides and
// what its end brings back.
TEST(CaseSessionScope, HoldsItsOwnCaseAndLeavesTheSessionAroundItAsItWas) {
    // Declared before the scopes and so destroyed after them: the locks are given up while the
    // directory still exists.
    QTemporaryDir dir;
    const responce record = test::BuildCase(
        {QStringLiteral("SCHÖN-HÄSSLICH")}, {QStringLiteral("MUTTER")}, [](int, int) { return 50; }, 1);
    const QString outerFile = test::WriteCase(QDir(dir.path()), QStringLiteral("a.sed"), record);
    // Both files hold the same record, so only the path and the lock tell which case is open.
    const QString innerFile = test::WriteCase(QDir(dir.path()), QStringLiteral("b.sed"), record);
    QString refusal;

    const CaseSessionScope outer;
    ASSERT_TRUE(CaseOpened(outerFile, refusal)) << refusal.toStdString();
    {
        const CaseSessionScope inner;
        // The outer case is still open here, yet the inner scope starts with no path and the
        // opened flag cleared.
        EXPECT_TRUE(CaseFilePath().isEmpty());
        EXPECT_FALSE(CaseWasOpened());
        ASSERT_TRUE(CaseOpened(innerFile, refusal)) << refusal.toStdString();
        EXPECT_EQ(CaseFilePath(), innerFile);
        EXPECT_TRUE(QFile::exists(innerFile + QStringLiteral(".lock")));
        EXPECT_TRUE(QFile::exists(outerFile + QStringLiteral(".lock")));
    }
    // The inner scope ended at the brace above; its lock must go without touching the outer one.
    EXPECT_FALSE(QFile::exists(innerFile + QStringLiteral(".lock"))) << "the scope gives up its lock";
    EXPECT_TRUE(QFile::exists(outerFile + QStringLiteral(".lock")));
    EXPECT_EQ(CaseFilePath(), outerFile);
    EXPECT_TRUE(CaseWasOpened());
}
