// The windows over a case store in a PostgreSQL database, against the private server of the test run:
// the choice of "Fallablage" in the Datei menu and its dialog.
#include "GuiTest.h"
#include "RecordingResponder.h"
#include "TestDatabase.h"
#include "app/CaseFlow.h"
#include "app/CaseStoreDialog.h"
#include "app/SDAppForm.h"
#include "case/CaseSession.h"
#include "io/Preferences.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace korva;

namespace {

class DatabaseWindowsTest : public test::GuiTest {
protected:
    DatabaseWindowsTest() : GuiTest(QSize(1024, 768)) {}

    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        savedHome_ = qgetenv("HOME");
        // The data folder, the outbox beside it and the settings lie in a folder of the test's own.
        qputenv("HOME", QFile::encodeName(home_.path()));
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.path());
        GuiTest::SetUp();
        ResetCaseSession();
        main_ = &Install(SDAppForm);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
    }
    void TearDown() override {
        GuiTest::TearDown();
        ResetCaseSession();
        QStandardPaths::setTestModeEnabled(false);
        qputenv("HOME", savedHome_);
    }

    // Chooses "Fallablage" → "Datenbank …" and enters `uri` in its dialog; the dialog is cancelled
    // when it is still open after OK.
    void ChooseDatabase(const QString& uri) {
        QTimer::singleShot(0, [uri] {
            auto* dialog = qobject_cast<CaseStoreDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->UriEdit->setText(uri);
            QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        main_->DatabaseStoreAction->trigger();
    }

    QTemporaryDir home_;
    QByteArray savedHome_;
    test::TestDatabase database_;
    TSDAppForm* main_ = nullptr;
};

TEST_F(DatabaseWindowsTest, FallablageOffersTheFolderAndADatabaseBelowTheSettings) {
    EXPECT_EQ(main_->FileMenu->actions().back(), main_->StoreMenu->menuAction());
    EXPECT_EQ(main_->StoreMenu->title(), "Fallablage");
    ASSERT_EQ(main_->StoreMenu->actions().size(), 2);
    EXPECT_EQ(main_->StoreMenu->actions()[0]->text(), "Ordner");
    EXPECT_EQ(main_->StoreMenu->actions()[1]->text(), "Datenbank …");
    // Nothing chosen yet: the folder.
    EXPECT_TRUE(main_->FolderStoreAction->isChecked());
    EXPECT_FALSE(main_->DatabaseStoreAction->isChecked());
    EXPECT_EQ(main_->Flow().StoreLocation(), CasesFolder());
}

TEST_F(DatabaseWindowsTest, TheDialogTakesOnlyADatabaseItCouldOpen) {
    struct Case {
        const char* what;
        QString uri;
        QString message; // a part of the warning shown
    };
    const Case refused[] = {
        {"no URI", QStringLiteral("/home/praxis/faelle"), QStringLiteral("beginnt mit „postgresql://“")},
        {"a password", QStringLiteral("postgresql://korva:geheim@localhost/studie"),
         QStringLiteral("Die Verbindungsangabe der Datenbank enthält ein Passwort.")},
        {"no server there", QStringLiteral("postgresql:///studie?host=%1&port=1").arg(home_.path()),
         QStringLiteral("ist nicht erreichbar")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        responder.messages.clear();
        ChooseDatabase(c.uri);
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_TRUE(responder.messages[0].text.contains(c.message)) << responder.messages[0].text.toStdString();
        EXPECT_FALSE(responder.messages[0].text.contains(QStringLiteral("geheim")));
        // Nothing kept: still the folder.
        EXPECT_TRUE(io::CaseDatabase().isEmpty());
        EXPECT_TRUE(io::LastCaseDatabase().isEmpty());
        EXPECT_TRUE(main_->FolderStoreAction->isChecked());
        EXPECT_EQ(main_->Flow().StoreLocation(), CasesFolder());
    }

    responder.messages.clear();
    QStringList told;
    QObject::connect(&main_->Flow(), &CaseFlow::caseStoreChanged,
                     [&told](const QString& location) { told << location; });
    ChooseDatabase(database_.Uri());
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_EQ(io::CaseDatabase(), database_.Uri());
    EXPECT_TRUE(main_->DatabaseStoreAction->isChecked());
    EXPECT_EQ(main_->Flow().StoreLocation(), database_.Uri());

    // Back to the folder: the URI is proposed the next time.
    main_->FolderStoreAction->trigger();
    EXPECT_TRUE(io::CaseDatabase().isEmpty());
    EXPECT_EQ(io::LastCaseDatabase(), database_.Uri());
    EXPECT_TRUE(main_->FolderStoreAction->isChecked());
    EXPECT_EQ(told, QStringList({database_.Uri(), CasesFolder()}));
    QString proposed;
    QTimer::singleShot(0, [&proposed] {
        auto* dialog = qobject_cast<CaseStoreDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->UriEdit->text();
        dialog->reject();
    });
    main_->DatabaseStoreAction->trigger();
    EXPECT_EQ(proposed, database_.Uri());
    // Cancelled: the folder stays chosen.
    EXPECT_TRUE(main_->FolderStoreAction->isChecked());
    EXPECT_TRUE(io::CaseDatabase().isEmpty());
}

} // namespace
