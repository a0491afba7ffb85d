// The windows over a case store in a PostgreSQL database, against the private server of the test run:
// the choice of "Fallablage" in the Datei menu and its dialog, the library and the invitations over the
// store chosen, and the case flow writing into the database: no answer lost while the database is gone,
// also when the program ends meanwhile, and nothing said while the participant answers.
#include "CaseFixtures.h"
#include "GuiTest.h"
#include "PrivateHome.h"
#include "RatingClicks.h"
#include "RecordingResponder.h"
#include "TestDatabase.h"
#include "WorkedCase.h"
#include "app/CaseFlow.h"
#include "app/CaseStoreDialog.h"
#include "app/SDAppForm.h"
#include "case/CaseSession.h"
#include "case/CaseState.h"
#include "case/Corrections.h"
#include "io/CaseFile.h"
#include "io/Preferences.h"
#include "library/CaseLibraryForm.h"
#include "library/ComparisonForm.h"
#include "library/InvitationForm.h"
#include "platform/Screen.h"
#include "platform/Surface.h"
#include "rating/PresentationForm.h"
#include "rating/RatingGeometry.h"
#include "setup/ListGrid.h"
#include "setup/NewCaseForm.h"
#include "store/CaseStore.h"
#include "store/StationWriter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace korva;
using cases::CaseSessionScope;
using cases::CasesFolder;
using cases::CaseStoreKey;
using cases::RecordCorrections;
using cases::ResetCaseSession;
using library::CaseLibraryForm;
using library::ComparisonForm;
using library::InvitationForm;
using test::Child;

namespace {

class DatabaseWindowsTest : public test::GuiTest {
protected:
    DatabaseWindowsTest() : GuiTest(QSize(1024, 768)) {}

    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        GuiTest::SetUp();
        main_ = &Install(SDAppForm);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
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

    test::PrivateHome home_; // the data folder, the outbox beside it and the settings
    test::TestDatabase database_;
    TSDAppForm* main_ = nullptr;
    // The case's file, its lock and the autosave of this test alone; last, so that it goes first.
    CaseSessionScope session_;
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

// The library and the invitations go where "Fallablage" says, and back to the folder.
TEST_F(DatabaseWindowsTest, TheLibraryAndTheInvitationsFollowTheStoreChosen) {
    CaseLibraryForm& library = Install(caseLibraryForm);
    ComparisonForm& comparison = Make<ComparisonForm>();
    InvitationForm& invitations = Install(invitationForm);
    main_->Flow().ConnectCaseLibrary(library, comparison);
    main_->Flow().ConnectInvitations(invitations);
    EXPECT_EQ(library.Folder(), CasesFolder());

    ChooseDatabase(database_.Uri());
    EXPECT_TRUE(library.OnDatabase());
    EXPECT_EQ(library.Folder(), database_.Uri());
    invitations.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&invitations));
    invitations.AddressBox->setEditText(QStringLiteral("http://127.0.0.1:8470"));
    invitations.CountBox->setValue(2);
    ASSERT_TRUE(invitations.CreateInvitations()) << responder.Texts().join(" | ").toStdString();
    EXPECT_TRUE(invitations.StatusLabel->text().startsWith(QStringLiteral("2 Einladungen sind in der Datenbank ")))
        << invitations.StatusLabel->text().toStdString();
    QString error;
    const std::unique_ptr<store::CaseStore> cases = store::OpenStore(database_.Uri(), error);
    ASSERT_TRUE(cases) << error.toStdString();
    std::vector<QString> keys;
    ASSERT_TRUE(cases->List(keys, error));
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_FALSE(QDir(CasesFolder()).exists());
    invitations.close();

    // The library lists them once shown.
    library.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&library));
    EXPECT_EQ(library.Grid->rowCount(), 2);
    library.close();

    main_->FolderStoreAction->trigger();
    EXPECT_EQ(library.Folder(), CasesFolder());
    EXPECT_FALSE(library.OnDatabase());
    ASSERT_TRUE(invitations.CreateInvitations());
    EXPECT_TRUE(invitations.StatusLabel->text().contains(QStringLiteral("im Ordner")));
    EXPECT_EQ(QDir(CasesFolder()).entryList({QStringLiteral("*.sed")}, QDir::Files).size(), 2);
}

const QStringList Scales = {QStringLiteral("SCHÖN-HÄSSLICH"), QStringLiteral("LUSTIG-TRAURIG"),
                            QStringLiteral("AKTIV-PASSIV")};
const QStringList Concepts = {QStringLiteral("MUTTER"), QStringLiteral("VATER"), QStringLiteral("ICH SELBST"),
                              QStringLiteral("GELD")};
const QString Analysed = QStringLiteral("Die Ergebnisse sind ermittelt.");

int WorkedAnswer(int c, int s) {
    return test::WorkedRatings[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(s - 1)];
}

// The rating procedure through the real windows, its case kept in the database chosen.
class DatabaseCaseFlowTest : public DatabaseWindowsTest {
protected:
    void SetUp() override {
        DatabaseWindowsTest::SetUp();
        form_ = &Install(NewCaseForm);
        display_ = &Install(PresentationForm);
        ChooseDatabase(database_.Uri());
        ASSERT_EQ(io::CaseDatabase(), database_.Uri());
        responder.messages.clear();
        QString error;
        other_ = store::OpenStore(database_.Uri(), error); // another program on the same database
        ASSERT_TRUE(other_) << error.toStdString();
        // Whatever the database says, it says nothing while the participant answers.
        responder.onMessage = [this](const platform::MessageRequest& m) {
            if (display_->isVisible() && m.text.contains(QStringLiteral("Datenbank"))) {
                ++toldDuringProcedure_;
            }
        };
    }
    void TearDown() override {
        responder.onMessage = {};
        DatabaseGone(false);
        DatabaseWindowsTest::TearDown();
    }

    // The windows' answers reach the case session through this flow.
    void Connect(CaseFlow& flow) {
        flow.ConnectNewCaseForm(*form_);
        flow.ConnectRatingDisplay(*display_);
    }

    // The database refuses every connection and loses those it has, as when its server stops.
    void DatabaseGone(bool gone) {
        const test::TestDatabase& db = database_;
        const std::string allow = gone ? "false" : "true";
        ASSERT_TRUE(database_.ServerSql("ALTER DATABASE " + db.Name() + " ALLOW_CONNECTIONS " + allow).Ok());
        if (gone) {
            ASSERT_TRUE(database_
                            .ServerSql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                       db.Name() + "'")
                            .Ok());
        }
    }

    static void When(QWidget* window, std::function<void()> script) {
        QTimer::singleShot(0, [window, script] {
            if (!QTest::qWaitFor([window] { return QApplication::activeModalWidget() == window; }, 10000)) {
                ADD_FAILURE() << "the window did not come up";
                while (QWidget* w = QApplication::activeModalWidget()) {
                    w->close();
                }
                return;
            }
            script();
        });
    }
    // The participant answers `value` on the item on screen.
    void Answer(int value) { test::AnswerOn(display_, value); }
    // Items `from` up to `to` (exclusive, in the order of the procedure).
    void AnswerItems(int from, int to) {
        for (int k = from; k < to; ++k) {
            Answer(WorkedAnswer(k / 3 + 1, k % 3 + 1));
        }
    }
    // NEUER FALL in `window`: the practice item, then `during` while the display is up (it answers and
    // may end the procedure with Escape).
    void RunNewCase(TSDAppForm& window, std::function<void()> during) {
        When(form_, [this, during] {
            Child<QLineEdit>(form_, "NameEdit")->setText(QStringLiteral("Anna Berg"));
            Child<ListGrid>(form_, "SkalenGrid")->SetTexts(Scales);
            Child<ListGrid>(form_, "begriffGrid")->SetTexts(Concepts);
            When(display_, [this, during] {
                Answer(50); // the practice item
                during();
            });
            QTest::mouseClick(Child<QToolButton>(form_, "PresentButton"), Qt::LeftButton);
        });
        QTest::mouseClick(window.NeuFallButton, Qt::LeftButton);
    }
    void Escape() { test::EscapeOn(display_); }

    int AnsweredInDatabase(const QString& key) {
        auto stored = std::make_unique<responce>();
        return other_->Read(key, *stored) ? -1 : io::AnsweredCount(*stored);
    }
    bool Told(const QString& part) const {
        for (const platform::MessageRequest& m : responder.messages) {
            if (m.text.contains(part)) {
                return true;
            }
        }
        return false;
    }

    TNewCaseForm* form_ = nullptr;
    TPresentationForm* display_ = nullptr;
    std::unique_ptr<store::CaseStore> other_;
    int toldDuringProcedure_ = 0;
};

TEST_F(DatabaseCaseFlowTest, AnswersWaitWhileTheDatabaseIsGoneAndGoOutOnceItIsBack) {
    Connect(main_->Flow());
    QString key;
    RunNewCase(*main_, [&] {
        AnswerItems(0, 2);
        // Every answer goes to the database as it is given.
        key = CaseStoreKey();
        EXPECT_TRUE(QTest::qWaitFor([&] { return AnsweredInDatabase(key) == 2; }, 10000));
        // The database stops while the participant answers on.
        DatabaseGone(true);
        AnswerItems(2, 5);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return main_->Flow().Writer()->CurrentState() == store::StationWriter::State::Waiting; }, 15000));
        QTest::qWait(100); // the writer's word has reached the windows, which keep it for later
        Escape();
    });
    EXPECT_EQ(toldDuringProcedure_, 0);
    ASSERT_FALSE(key.isEmpty());
    // Afterwards the examiner hears where the answers are.
    const QString waiting = store::StationWriter::OutboxFile(CaseFlow::OutboxFolder(), key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Told(QStringLiteral("nicht erreichbar")); }, 10000))
        << responder.Texts().join(" | ").toStdString();
    EXPECT_TRUE(Told(waiting)) << responder.Texts().join(" | ").toStdString();
    // In the outbox beside the cases folder, all five, and nothing in the cases folder itself.
    auto inOutbox = std::make_unique<responce>();
    ASSERT_FALSE(io::ReadCaseFile(waiting, *inOutbox));
    EXPECT_EQ(io::AnsweredCount(*inOutbox), 5);
    EXPECT_EQ(io::CaseToJson(*inOutbox), io::CaseToJson(*CaseData));
    EXPECT_TRUE(QDir(CasesFolder()).entryList({QStringLiteral("*.sed")}, QDir::Files).isEmpty());

    // Back again: everything goes out, the outbox empties, and the examiner is told so.
    responder.messages.clear();
    DatabaseGone(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Told(QStringLiteral("gespeichert")); }, 20000));
    EXPECT_EQ(responder.messages.back().type, platform::MessageType::Information);
    EXPECT_EQ(AnsweredInDatabase(key), 5);
    auto stored = std::make_unique<responce>();
    ASSERT_FALSE(other_->Read(key, *stored));
    EXPECT_EQ(io::CaseToJson(*stored), io::CaseToJson(*CaseData));
    EXPECT_FALSE(QFileInfo::exists(waiting));
    // The station holds the case still: no other program continues it.
    QString refusal;
    EXPECT_FALSE(other_->Lease(key, refusal));
}

// A station started while its database cannot be reached still takes a new case: the answers wait in
// the outbox and go out whole once the database is back.
TEST_F(DatabaseCaseFlowTest, ANewCaseRunsWhileTheDatabaseCannotBeReachedAndGoesOutOnceItIsBack) {
    DatabaseGone(true);
    TSDAppForm station; // opens the database with its first case
    Connect(station.Flow());
    RunNewCase(station, [&] {
        AnswerItems(0, 4);
        Escape();
    });
    EXPECT_EQ(toldDuringProcedure_, 0);
    const QString key = CaseStoreKey();
    ASSERT_FALSE(key.isEmpty()) << responder.Texts().join(" | ").toStdString();
    const QString waiting = store::StationWriter::OutboxFile(CaseFlow::OutboxFolder(), key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Told(QStringLiteral("nicht erreichbar")); }, 15000))
        << responder.Texts().join(" | ").toStdString();
    EXPECT_TRUE(Told(waiting)) << responder.Texts().join(" | ").toStdString();
    EXPECT_FALSE(Told(QStringLiteral("Der neue Fall wird nicht angelegt")));
    auto inOutbox = std::make_unique<responce>();
    ASSERT_FALSE(io::ReadCaseFile(waiting, *inOutbox));
    EXPECT_EQ(io::AnsweredCount(*inOutbox), 4);
    EXPECT_EQ(io::CaseToJson(*inOutbox), io::CaseToJson(*CaseData));
    EXPECT_TRUE(QDir(CasesFolder()).entryList({QStringLiteral("*.sed")}, QDir::Files).isEmpty());

    responder.messages.clear();
    DatabaseGone(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Told(QStringLiteral("gespeichert")); }, 20000))
        << responder.Texts().join(" | ").toStdString();
    auto stored = std::make_unique<responce>();
    ASSERT_FALSE(other_->Read(key, *stored));
    EXPECT_EQ(io::CaseToJson(*stored), io::CaseToJson(*CaseData));
    EXPECT_FALSE(QFileInfo::exists(waiting));
}

TEST_F(DatabaseCaseFlowTest, AnswersOfAProgramEndedWhileTheDatabaseWasGoneGoOutWhenItStartsAgain) {
    QString key;
    {
        // The program of the first run: its database goes away during the case, and it ends before the
        // database is back.
        TSDAppForm first;
        Connect(first.Flow());
        RunNewCase(first, [&] {
            AnswerItems(0, 3);
            DatabaseGone(true);
            AnswerItems(3, 12);
        });
        key = CaseStoreKey();
        EXPECT_TRUE(CaseComplete);
        EXPECT_TRUE(Told(Analysed));
        EXPECT_EQ(toldDuringProcedure_, 0);
        ASSERT_FALSE(key.isEmpty());
        // Ended before the database took the case: Ende says where the answers wait.
        EXPECT_FALSE(first.Flow().Writer()->Flush(0));
        EXPECT_EQ(AnsweredInDatabase(key), -1);
        responder.messages.clear();
        first.ExitItemClick();
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages[0].type, platform::MessageType::Information);
        EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("beim nächsten Start")));
        EXPECT_TRUE(responder.messages[0].text.contains(CaseFlow::OutboxFolder()));
    }
    ResetCaseSession();
    const QString waiting = store::StationWriter::OutboxFile(CaseFlow::OutboxFolder(), key);
    auto inOutbox = std::make_unique<responce>();
    ASSERT_FALSE(io::ReadCaseFile(waiting, *inOutbox));
    EXPECT_EQ(io::AnsweredCount(*inOutbox), 12);

    // Started again with the database back: the waiting case goes out whole.
    DatabaseGone(false);
    TSDAppForm second;
    second.Flow().SendWaitingCases();
    ASSERT_TRUE(QTest::qWaitFor([&] { return AnsweredInDatabase(key) == 12; }, 20000));
    // And the examiner hears of it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Told(QStringLiteral("Die Antworten eines Falls aus einem früheren Lauf von Korva")); }, 5000));
    auto stored = std::make_unique<responce>();
    ASSERT_FALSE(other_->Read(key, *stored));
    EXPECT_EQ(io::CaseToJson(*stored), io::CaseToJson(*inOutbox));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(waiting); }, 5000));
}

TEST_F(DatabaseCaseFlowTest, ACaseHeldElsewhereIsRefusedAndCorrectionsGoToTheDatabase) {
    Connect(main_->Flow());
    responce made = test::BuildCase(Scales, Concepts, WorkedAnswer, 12);
    made.Name = "Bernd Ahrens";
    QString error;
    ASSERT_EQ(other_->Import(QStringLiteral("bernd.sed"), made, {}, error), store::ImportStatus::Stored);
    QString refusal;
    std::unique_ptr<store::CaseLease> held = other_->Lease(QStringLiteral("bernd.sed"), refusal);
    ASSERT_TRUE(held) << refusal.toStdString();

    main_->Flow().OpenStoredCase(QStringLiteral("bernd.sed"));
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, platform::MessageType::Warning);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("in einem anderen laufenden Korva geöffnet")));
    EXPECT_TRUE(responder.messages[0].text.endsWith(QStringLiteral("Der Fall im Speicher bleibt, wie er war.")));
    EXPECT_TRUE(CaseStoreKey().isEmpty());
    EXPECT_FALSE(ResultsReady);

    held.reset();
    responder.messages.clear();
    main_->Flow().OpenStoredCase(QStringLiteral("bernd.sed"));
    EXPECT_EQ(responder.Texts(), QStringList({Analysed}));
    EXPECT_EQ(CaseStoreKey(), QStringLiteral("bernd.sed"));
    EXPECT_TRUE(ResultsReady);
    EXPECT_FALSE(other_->Lease(QStringLiteral("bernd.sed"), refusal)) << "the station holds it";

    // A correction from the answers table is written to the database, beside the answer it corrects.
    const RatingMatrix before = CaseData->Ratings;
    CaseData->Ratings[2][3] = 99;
    RecordCorrections(*CaseData, before, QDateTime::currentDateTime());
    ASSERT_TRUE(main_->Flow().CommitCorrectedCase(main_));
    ASSERT_TRUE(main_->Flow().Writer()->Flush(10000));
    auto stored = std::make_unique<responce>();
    ASSERT_FALSE(other_->Read(QStringLiteral("bernd.sed"), *stored));
    EXPECT_EQ(stored->Ratings[2][3], 99);
    ASSERT_EQ(stored->Corrections.size(), 1u);
    EXPECT_EQ(stored->Corrections[0].From, WorkedAnswer(2, 3));
    // Nothing went into the cases folder.
    EXPECT_TRUE(QDir(CasesFolder()).entryList({QStringLiteral("*.sed")}, QDir::Files).isEmpty());
}

} // namespace
