// Case files in the running program, driven through the real windows: every answer on disk the moment
// it is given, a failed autosave reported after the procedure, an interrupted case opened and finished,
// a complete case opened and analysed, broken files refused, the case saved under a chosen name,
// corrections saved to the case's file, and a ratings table opened as a case of its own.
#include "case/CaseSession.h"
#include "LockHolderProcess.h"
#include "PrivateHome.h"
#include "RecordingResponder.h"
#include "WriteFailure.h"
#include "analysis/Fanal.h"
#include "app/CaseFlow.h"
#include "app/SDAppForm.h"
#include "app/Startup.h"
#include "case/CaseState.h"
#include "case/SameCase.h"
#include "case/Text.h"
#include "io/CaseFile.h"
#include "io/CaseInvitation.h"
#include "io/Preferences.h"
#include "library/CaseLibraryForm.h"
#include "library/ComparisonForm.h"
#include "platform/Screen.h"
#include "rating/PresentationForm.h"
#include "rating/RatingGeometry.h"
#include "setup/ListGrid.h"
#include "setup/NewCaseForm.h"
#include "setup/TableCaseForm.h"
#include "views/FAForm.h"
#include "views/antwForm.h"
#include "views/fasForm.h"
#include "views/profilForm.h"

#include "CaseFixtures.h"
#include "GuiTest.h"
#include "PdfText.h"
#include "RatingClicks.h"
#include "WorkedCase.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QT_BEGIN_NAMESPACE
// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace korva;
using cases::CaseFilePath;
using cases::CaseSessionScope;
using cases::CasesFolder;
using cases::ResetCaseSession;
using cases::ResetCaseState;
using cases::SameCase;
using cases::ToQ;
using cases::ToStd;
using library::CaseLibraryForm;
using library::ComparisonForm;
using platform::MessageType;
using test::Child;
using test::LockHolder;

namespace {

const QStringList Scales = {QStringLiteral("SCHÖN-HÄSSLICH"), QStringLiteral("LUSTIG-TRAURIG"),
                            QStringLiteral("AKTIV-PASSIV")};
const QStringList Concepts = {QStringLiteral("MUTTER"), QStringLiteral("VATER"), QStringLiteral("ICH SELBST"),
                              QStringLiteral("GELD")};
// The participant's answers, concept by concept: the engine's worked case, which the analysis takes.
int WorkedAnswer(int c, int s) {
    return test::WorkedRatings[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(s - 1)];
}
// Path characters, a parent folder and a control character: none of it may reach the file's path.
const QString Name = QStringLiteral(" Anna/../../x\\y:z\t");
const QString Done = QStringLiteral("Sie haben das Semantische Differential beendet.");
const QString Broken = QStringLiteral("Sie haben das Semantische Differential abgebrochen.");
const QString Analysed = QStringLiteral("Die Ergebnisse sind ermittelt.");
const QString KeptAsItWas = QStringLiteral("Der Fall im Speicher bleibt, wie er war.");

// A complete or interrupted case of the lists above, as a file would hold it.
responce MakeCase(int answered) {
    responce r = test::BuildCase(Scales, Concepts, WorkedAnswer, answered);
    r.Name = ToStd(Name);
    r.BirthDate = "01.02.1990";
    r.TestDate = "03.04.2025";
    return r;
}

// The case in memory and the one on disk agree on everything a file holds.
void ExpectFileHoldsState(const QString& path) {
    responce onDisk;
    const std::optional<io::ReadError> failed = io::ReadCaseFile(path, onDisk);
    ASSERT_FALSE(failed) << failed->message.toStdString();
    const responce& d = *CaseData;
    EXPECT_EQ(IsComplete(onDisk), CaseComplete);
    EXPECT_EQ(onDisk.CurConcept, d.CurConcept);
    EXPECT_EQ(onDisk.CurScale, d.CurScale);
    EXPECT_EQ(onDisk.Name, d.Name);
    EXPECT_EQ(onDisk.TestDate, d.TestDate);
    ASSERT_EQ(onDisk.ScaleCount, d.ScaleCount);
    ASSERT_EQ(onDisk.ConceptCount, d.ConceptCount);
    for (int c = 1; c <= d.ConceptCount; ++c) {
        EXPECT_EQ(onDisk.ConceptNames[c], d.ConceptNames[c]);
        for (int s = 1; s <= d.ScaleCount; ++s) {
            if (io::ItemAnswered(d, c, s)) {
                EXPECT_EQ(onDisk.Ratings[c][s], d.Ratings[c][s]) << c << "/" << s;
                EXPECT_EQ(onDisk.ResponseTimes[c][s], d.ResponseTimes[c][s]) << c << "/" << s;
            }
        }
    }
}

class CaseSessionTest : public test::GuiTest {
protected:
    CaseSessionTest() : GuiTest(QSize(1024, 768)) {}

    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        GuiTest::SetUp();
        main_ = &Install(SDAppForm);
        form_ = &Install(NewCaseForm);
        display_ = &Install(PresentationForm);
        answers_ = &Make<TantwForm>();
        main_->Flow().ConnectNewCaseForm(*form_);
        main_->Flow().ConnectRatingDisplay(*display_);
        main_->Flow().ConnectAnswersTable(*answers_);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
    }

    // Runs `script` as soon as `window` is the active modal window; a window that never comes up is a
    // failure, and every modal window is closed so that the test goes on.
    static void When(QWidget* window, std::function<void()> script) {
        QTimer::singleShot(0, [window, script] {
            const bool up = QTest::qWaitFor(
                [window] { return QApplication::activeModalWidget() == window && window->isActiveWindow(); }, 10000);
            if (!up) {
                ADD_FAILURE() << "the window did not come up";
                while (QWidget* w = QApplication::activeModalWidget()) {
                    w->close();
                }
                return;
            }
            script();
        });
    }

    void Click(QWidget* parent, const char* name) {
        QTest::mouseClick(Child<QToolButton>(parent, name), Qt::LeftButton);
    }

    // The participant answers `value` on the item on screen, after 1000 + value ms on the fake clock.
    void Answer(int value) { test::AnswerOn(display_, value); }
    // Answers the items from number `from` (0-based, in the order of the procedure) up to `to`
    // (exclusive), and checks after every click that the file holds what is in memory.
    void AnswerItems(int from, int to) {
        for (int k = from; k < to; ++k) {
            SCOPED_TRACE(k);
            Answer(WorkedAnswer(k / 3 + 1, k % 3 + 1));
            ASSERT_FALSE(CaseFilePath().isEmpty());
            ExpectFileHoldsState(CaseFilePath());
        }
    }
    void Escape() { test::EscapeOn(display_); }

    // NEUER FALL with the lists above; the participant answers `answered` items after the practice
    // item and then breaks off (unless all are answered).
    void RunNewCase(int answered) {
        When(form_, [this, answered] {
            Child<QLineEdit>(form_, "NameEdit")->setText(Name);
            Child<QLineEdit>(form_, "TestdatEdit")->setText(QStringLiteral("03/04/2025"));
            Child<ListGrid>(form_, "SkalenGrid")->SetTexts(Scales);
            Child<ListGrid>(form_, "begriffGrid")->SetTexts(Concepts);
            When(display_, [this, answered] {
                Answer(50); // the practice item
                AnswerItems(0, answered);
                if (answered < 12) {
                    Escape();
                }
            });
            Click(form_, "PresentButton");
        });
        QTest::mouseClick(main_->NeuFallButton, Qt::LeftButton);
    }

    // Runs `action`; any modal window that opens meanwhile is closed at once. Returns the first one.
    static QWidget* ClosingModals(const std::function<void()>& action) {
        QWidget* seen = nullptr;
        QTimer::singleShot(0, [&] {
            seen = QApplication::activeModalWidget();
            if (seen != nullptr) {
                seen->close();
            }
        });
        action();
        QCoreApplication::processEvents();
        return seen;
    }

    QString WriteCase(const QString& name, const responce& record) {
        return test::WriteCase(QDir(files_.path()), name, record);
    }

    // A "%2" in the data folder's path is part of the name: every autosave goes through such a path.
    test::PrivateHome home_{QDir::tempPath() + QStringLiteral("/korva Gruppe%2CA-XXXXXX")};
    QTemporaryDir files_;
    TSDAppForm* main_ = nullptr;
    TNewCaseForm* form_ = nullptr;
    TPresentationForm* display_ = nullptr;
    TantwForm* answers_ = nullptr;
    // The case's file, its lock and the autosave of this test alone; last, so that it goes first.
    CaseSessionScope session_;
};

// Interrupted after five answers, the program's memory lost, the autosaved file opened, the case
// continued where it stopped, completed and analysed.
TEST_F(CaseSessionTest, InterruptedCaseIsOpenedContinuedCompletedAndAnalysed) {
    RunNewCase(5);
    EXPECT_FALSE(CaseComplete);
    EXPECT_FALSE(ResultsReady);
    EXPECT_EQ(responder.Texts().last(), Broken);
    EXPECT_EQ(responder.messages.size(), 3) << responder.Texts().join(" | ").toStdString(); // no save failure

    // One file for the case, in the cases folder.
    const QString path = CaseFilePath();
    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), QDir(CasesFolder()).absolutePath());
    EXPECT_EQ(QDir(CasesFolder()).entryList({QStringLiteral("*.sed")}, QDir::Files).size(), 1);
    ExpectFileHoldsState(path);
    EXPECT_EQ(CaseData->CurConcept, 2);
    EXPECT_EQ(CaseData->CurScale, 3);

    // As after a crash: nothing of the case is left in memory.
    ResetCaseState();
    ResetCaseSession();
    responder.messages.clear();

    responder.paths.push_back(path);
    When(form_, [this] {
        // The form shows the case's own data and lists, not the defaults.
        EXPECT_EQ(Child<QLineEdit>(form_, "NameEdit")->text(), Name);
        EXPECT_EQ(Child<QLineEdit>(form_, "TestdatEdit")->text(), "03/04/2025");
        EXPECT_EQ(Child<ListGrid>(form_, "SkalenGrid")->FilledTexts(), Scales);
        EXPECT_EQ(Child<ListGrid>(form_, "begriffGrid")->FilledTexts(), Concepts);
        When(display_, [this] {
            // The item where it stopped is on screen: concept 2 on scale 3, no practice item.
            EXPECT_EQ(presentation::ConceptText, "VATER");
            EXPECT_EQ(presentation::LeftPole, "AKTIV");
            EXPECT_EQ(presentation::RightPole, "PASSIV");
            AnswerItems(5, 12);
        });
        Click(form_, "PresentButton");
    });
    QTest::mouseClick(main_->OpenButton, Qt::LeftButton);

    EXPECT_EQ(responder.Texts(), (QStringList{Done, Analysed}));
    EXPECT_TRUE(CaseComplete);
    EXPECT_TRUE(ResultsReady);
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("SD - GELADENER FALL") + Name);
    // The continued case went on saving to the file it came from.
    EXPECT_EQ(CaseFilePath(), path);
    EXPECT_EQ(QDir(CasesFolder()).entryList({QStringLiteral("*.sed")}, QDir::Files).size(), 1);
    ExpectFileHoldsState(path);
    // Every answer with its time, those before the interruption read back from the file, the first one
    // after it timed from its showing.
    for (int c = 1; c <= 4; ++c) {
        for (int s = 1; s <= 3; ++s) {
            EXPECT_EQ(CaseData->Ratings[c][s], WorkedAnswer(c, s));
            EXPECT_EQ(CaseData->ResponseTimes[c][s], 1000 + WorkedAnswer(c, s)) << c << "/" << s;
        }
    }
}

// The form's own proposals and the longest texts its fields take make a file that opens without any
// warning: the test date is written dd.MM.yyyy whatever the locale (this test runs under C).
TEST_F(CaseSessionTest, TheAutosaveOfACaseAsTheFormTakesItReopensWithoutWarnings) {
    When(form_, [this] {
        auto* name = Child<QLineEdit>(form_, "NameEdit");
        auto* birth = Child<QLineEdit>(form_, "gebdatEdit");
        name->clear();
        birth->clear();
        QTest::keyClicks(name, QString(45, QLatin1Char('M')));
        QTest::keyClicks(birth, QStringLiteral("01.02.1990 und mehr"));
        Child<ListGrid>(form_, "SkalenGrid")->SetTexts(Scales);
        Child<ListGrid>(form_, "begriffGrid")->SetTexts(Concepts);
        When(display_, [this] {
            Answer(50);
            AnswerItems(0, 2);
            Escape();
        });
        Click(form_, "PresentButton");
    });
    QTest::mouseClick(main_->NeuFallButton, Qt::LeftButton);

    responce onDisk;
    QStringList warnings{QStringLiteral("vorher")};
    const std::optional<io::ReadError> failed = io::ReadCaseFile(CaseFilePath(), onDisk, &warnings);
    ASSERT_FALSE(failed) << failed->message.toStdString();
    EXPECT_EQ(warnings, QStringList());
    EXPECT_EQ(onDisk.Name, std::string(40, 'M'));
    EXPECT_EQ(ToQ(onDisk.TestDate), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

// The data folder cannot be made (a file stands where it should be): the participant is not
// interrupted, the examiner hears of it afterwards with the path, and can save the case elsewhere.
TEST_F(CaseSessionTest, FailingAutosaveIsReportedAfterTheProcedureAndTheCaseCanBeSavedElsewhere) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(CasesFolder()).absolutePath()));
    QFile blocker(CasesFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    When(form_, [this] {
        Child<ListGrid>(form_, "SkalenGrid")->SetTexts(Scales);
        Child<ListGrid>(form_, "begriffGrid")->SetTexts(Concepts);
        When(display_, [this] {
            Answer(50);
            Answer(10);
            Answer(20);
            // Nothing was shown to the participant but the instruction.
            EXPECT_EQ(responder.messages.size(), 1);
            Escape();
        });
        Click(form_, "PresentButton");
    });
    QTest::mouseClick(main_->NeuFallButton, Qt::LeftButton);

    ASSERT_EQ(responder.messages.size(), 4) << responder.Texts().join(" | ").toStdString();
    EXPECT_EQ(responder.messages[2].text, Broken);
    const platform::MessageRequest& report = responder.messages[3];
    EXPECT_EQ(report.type, MessageType::Warning);
    EXPECT_TRUE(CaseFilePath().startsWith(CasesFolder() + QLatin1Char('/')));
    EXPECT_EQ(report.text,
              QStringLiteral("Der Fall konnte während des Semantischen Differentials nicht gespeichert werden.\n\n"
                             "Der Fall lässt sich nicht unter „") +
                  QDir::toNativeSeparators(CaseFilePath()) + QStringLiteral("“ speichern: Der Ordner „") +
                  QDir::toNativeSeparators(CasesFolder()) +
                  QStringLiteral("“ lässt sich nicht anlegen.\n\nDie Antworten sind nicht verloren: Sie sind im "
                                 "Speicher des Programms. Speichern Sie den Fall jetzt mit „Fall speichern“ an einem "
                                 "anderen Ort."));

    // Answers on no disk are not given up without a question whose default keeps them: neither by
    // NEUER FALL, nor by opening another case, nor by Ende, nor by closing the window.
    const responce unsaved = *CaseData;
    const QString other = WriteCase(QStringLiteral("anderer.sed"), MakeCase(12));
    const std::vector<std::function<void()>> replacing = {
        [this] { QTest::mouseClick(main_->NeuFallButton, Qt::LeftButton); },
        [this, &other] { main_->OpenCaseFile(other); },
        [this] { QTest::mouseClick(main_->ExitBtn, Qt::LeftButton); },
        [this] { main_->close(); },
    };
    for (const auto& replace : replacing) {
        responder.messages.clear();
        responder.answers.push_back(platform::MessageButton::No);
        EXPECT_EQ(ClosingModals(replace), nullptr);
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_TRUE(responder.messages[0].noByDefault);
        EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("nicht gespeichert")))
            << responder.Texts()[0].toStdString();
        EXPECT_TRUE(SameCase(*CaseData, unsaved));
        EXPECT_TRUE(main_->isVisible());
    }
    responder.messages.clear();

    // Saved under a chosen name; a name without a suffix gets ".sed".
    responder.paths.push_back(files_.filePath(QStringLiteral("gerettet")));
    main_->SaveAction->trigger();
    ASSERT_EQ(responder.files.size(), 1);
    EXPECT_TRUE(responder.files[0].save);
    EXPECT_EQ(responder.files[0].filter, "Alle Dateien(*.*)|*.*");
    EXPECT_EQ(QFileInfo(responder.files[0].suggested).fileName(), QFileInfo(CaseFilePath()).fileName());
    EXPECT_TRUE(responder.messages.isEmpty());
    ExpectFileHoldsState(files_.filePath(QStringLiteral("gerettet.sed")));
    // Now on a disk: another case opens without a question.
    EXPECT_EQ(ClosingModals([&] { main_->OpenCaseFile(other); }), nullptr);
    EXPECT_EQ(responder.Texts(), QStringList{Analysed});
}

// "Fall speichern" proposes the case's own file, or the cases folder, made if missing: never the folder
// the dialog was used in last, which may belong to another study.
TEST_F(CaseSessionTest, FallSpeichernProposesTheCasesOwnFileOrTheCasesFolder) {
    const QString own = WriteCase(QStringLiteral("fall.sed"), MakeCase(12));
    main_->OpenCaseFile(own);
    ASSERT_TRUE(ResultsReady);
    main_->SaveAction->trigger(); // cancelled
    ASSERT_EQ(responder.files.size(), 1);
    EXPECT_EQ(responder.files[0].title, QStringLiteral("Fall speichern"));
    EXPECT_EQ(responder.files[0].suggested, own);

    // Results on view of a case whose file the session no longer knows.
    ResetCaseSession();
    ASSERT_FALSE(QFileInfo::exists(CasesFolder()));
    main_->SaveAction->trigger();
    ASSERT_EQ(responder.files.size(), 2);
    const QFileInfo proposed(responder.files[1].suggested);
    EXPECT_EQ(proposed.absolutePath(), QFileInfo(CasesFolder()).absoluteFilePath());
    EXPECT_TRUE(proposed.fileName().endsWith(QStringLiteral(".sed")));
    EXPECT_TRUE(QFileInfo(CasesFolder()).isDir());
}

TEST_F(CaseSessionTest, SaveWithoutACaseSaysSoAndSavingFailuresKeepTheCase) {
    main_->SaveAction->trigger();
    EXPECT_EQ(responder.Texts(), QStringList{CaseFlow::NoCaseText});
    EXPECT_TRUE(responder.files.isEmpty());

    main_->OpenCaseFile(WriteCase(QStringLiteral("fall.sed"), MakeCase(12)));
    responder.messages.clear();
    responder.paths.push_back(files_.filePath(QStringLiteral("fehlt/fall.sed")));
    main_->SaveAction->trigger();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, MessageType::Warning);
    EXPECT_TRUE(responder.messages[0].text.contains(files_.filePath(QStringLiteral("fehlt/fall.sed"))));
    EXPECT_TRUE(ResultsReady);
}

// A complete case is analysed without the form; opening an interrupted one afterwards leaves no
// results of the other case on view; a file that cannot be taken changes nothing.
TEST_F(CaseSessionTest, OpeningCasesKeepsResultsWithTheirCaseAndRefusesBrokenFiles) {
    const QString complete = WriteCase(QStringLiteral("fertig.sed"), MakeCase(12));
    EXPECT_EQ(ClosingModals([&] { main_->OpenCaseFile(complete); }), nullptr);
    EXPECT_EQ(responder.Texts(), QStringList{Analysed});
    EXPECT_TRUE(CaseComplete);
    EXPECT_TRUE(ResultsReady);
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("SD - GELADENER FALL") + Name);
    EXPECT_EQ(CaseFilePath(), complete);

    const QString wrongVersion = files_.filePath(QStringLiteral("neu.sed"));
    {
        QByteArray json = io::CaseToJson(MakeCase(12));
        json.replace("\"version\": 1", "\"version\": 2");
        QFile f(wrongVersion);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    auto writeRaw = [&](const char* name, const QByteArray& bytes) {
        const QString path = files_.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    struct Case {
        const char* what;
        QString path;
        QString says;
    };
    const Case broken[] = {
        {"missing", files_.filePath(QStringLiteral("fehlt.sed")), QStringLiteral("„fehlt.sed“ gibt es nicht")},
        {"empty", writeRaw("leer.sed", ""), QStringLiteral("„leer.sed“ ist keine gültige Falldatei")},
        {"truncated", writeRaw("halb.sed", io::CaseToJson(MakeCase(5)).left(200)),
         QStringLiteral("„halb.sed“ ist keine gültige Falldatei")},
        {"newer version", wrongVersion, QStringLiteral("neueren Programmversion")},
        {"empty scale list", writeRaw("leer.SKA", ""), QStringLiteral("leer.SKA“ enthält keine Einträge")},
        {"missing scale list", files_.filePath(QStringLiteral("fehlt.ska")),
         QStringLiteral("fehlt.ska“ gibt es nicht")},
    };
    const responce before = *CaseData;
    for (const Case& c : broken) {
        SCOPED_TRACE(c.what);
        responder.messages.clear();
        EXPECT_EQ(ClosingModals([&] { main_->OpenCaseFile(c.path); }), nullptr);
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages[0].type, MessageType::Warning);
        EXPECT_TRUE(responder.messages[0].text.contains(c.says)) << responder.messages[0].text.toStdString();
        EXPECT_TRUE(responder.messages[0].text.endsWith(KeptAsItWas));
        EXPECT_TRUE(SameCase(*CaseData, before));
        EXPECT_EQ(CaseData->CurConcept, before.CurConcept);
        EXPECT_TRUE(CaseComplete);
        EXPECT_TRUE(ResultsReady);
        EXPECT_EQ(CaseFilePath(), complete);
        EXPECT_EQ(main_->windowTitle(), QStringLiteral("SD - GELADENER FALL") + Name);
    }

    // An interrupted case: the form comes up for it (closed here), and the results of the other case
    // are gone with it.
    responder.messages.clear();
    const QString interrupted = WriteCase(QStringLiteral("unterbrochen.sed"), MakeCase(7));
    EXPECT_EQ(ClosingModals([&] { main_->OpenCaseFile(interrupted); }), form_);
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_FALSE(CaseComplete);
    EXPECT_FALSE(ResultsReady);
    EXPECT_EQ(CaseData->CurConcept, 3);
    EXPECT_EQ(CaseData->CurScale, 2);
    QTest::mouseClick(main_->FASButton, Qt::LeftButton);
    EXPECT_EQ(responder.Texts(), QStringList{TSDAppForm::NoResultsText});
}

// "Fall öffnen" offers scale lists beside cases: a list opens the form of a new case with its scales.
TEST_F(CaseSessionTest, AScaleListOpensANewCaseWithItsScales) {
    const QString list = files_.filePath(QStringLiteral("liste.SKA"));
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("WARM-KALT\nHELL-DUNKEL\nLAUT-LEISE\nRUND-ECKIG\n");
    f.close();
    QStringList shown;
    When(form_, [this, &shown] {
        shown = Child<ListGrid>(form_, "SkalenGrid")->Texts().mid(0, 5);
        form_->reject();
    });
    main_->OpenCaseFile(list);
    EXPECT_EQ(shown, (QStringList{"WARM-KALT", "HELL-DUNKEL", "LAUT-LEISE", "RUND-ECKIG", ""}));
    EXPECT_TRUE(responder.messages.isEmpty()) << responder.Texts().join(" | ").toStdString();

    // The next NEUER FALL proposes the default scales again.
    When(form_, [this, &shown] {
        shown = Child<ListGrid>(form_, "SkalenGrid")->Texts().mid(0, 1);
        form_->reject();
    });
    QTest::mouseClick(main_->NeuFallButton, Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{TNewCaseForm::DefaultScales().front()});
}

// Corrected answers go to the case's file as a complete case, also after NEUER FALL was cancelled
// while the results were kept (the progress of the record is reset then).
TEST_F(CaseSessionTest, CorrectionsAreSavedToTheCaseFileAsACompleteCase) {
    // The default lists, so that a cancelled NEUER FALL leaves the record and its results as they were.
    responce r = test::BuildCase(
        TNewCaseForm::DefaultScales(), TNewCaseForm::DefaultConcepts(),
        [](int k, int s) { return (k * 37 + s * s * 11 + k * s * 5) % 101; }, 13 * 13);
    r.Name = "Dora";
    r.TestDate = "01.01.2025";
    const QString path = WriteCase(QStringLiteral("dora.sed"), r);
    main_->OpenCaseFile(path);
    ASSERT_TRUE(ResultsReady);

    EXPECT_EQ(ClosingModals([&] { QTest::mouseClick(main_->NeuFallButton, Qt::LeftButton); }), form_);
    ASSERT_TRUE(ResultsReady);
    ASSERT_FALSE(CaseComplete);
    ASSERT_EQ(CaseData->CurConcept, 0);

    // Corrected in the answers table: saved, and analysed again.
    responder.messages.clear();
    answers_->show();
    answers_->antwSGr->item(1, 4)->setText(QStringLiteral("99"));
    answers_->Button2Click();
    answers_->hide();
    EXPECT_EQ(responder.Texts(), QStringList{Analysed});
    EXPECT_EQ(CaseData->Ratings[2][5], 99);
    EXPECT_TRUE(ResultsReady);
    // The results are those of the corrected case: a fresh analysis of it gives the same.
    const auto analysed = Fanal::Eigenvalues;
    ASSERT_TRUE(Fanal::RunAnalysis(*CaseData));
    EXPECT_EQ(Fanal::Eigenvalues, analysed);
    responce onDisk;
    ASSERT_FALSE(io::ReadCaseFile(path, onDisk));
    EXPECT_TRUE(IsComplete(onDisk));
    EXPECT_TRUE(SameCase(onDisk, *CaseData));

    // "Fall speichern" saves the analysed case as complete too.
    responder.paths.push_back(files_.filePath(QStringLiteral("kopie.sed")));
    main_->SaveAction->trigger();
    ASSERT_FALSE(io::ReadCaseFile(files_.filePath(QStringLiteral("kopie.sed")), onDisk));
    EXPECT_TRUE(IsComplete(onDisk));
    EXPECT_TRUE(SameCase(onDisk, *CaseData));
}

qint64 LockOwner(const QString& lockPath) {
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString app;
    return lock.getLockInfo(&pid, &host, &app) ? pid : 0;
}

// A case another running copy holds is neither opened nor overwritten here; once that copy is gone
// its lock is taken over, and the lock goes with the case when another one is opened.
TEST_F(CaseSessionTest, ACaseOpenInAnotherRunningCopyIsNeitherOpenedNorOverwritten) {
    const QString path = WriteCase(QStringLiteral("fall.sed"), MakeCase(7));
    const QString lockPath = path + QStringLiteral(".lock");
    const QString other = WriteCase(QStringLiteral("anders.sed"), MakeCase(12));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    LockHolder holder(path);
    ASSERT_TRUE(holder.Holds());
    const QString elsewhere = QStringLiteral("Der Fall „fall.sed“ ist bereits in einem anderen laufenden Korva "
                                             "geöffnet (Prozess %1 auf dem Rechner")
                                  .arg(holder.Pid());
    const responce before = *CaseData;
    EXPECT_EQ(ClosingModals([&] { main_->OpenCaseFile(path); }), nullptr);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, MessageType::Warning);
    EXPECT_TRUE(responder.messages[0].text.startsWith(elsewhere)) << responder.messages[0].text.toStdString();
    EXPECT_TRUE(responder.messages[0].text.contains(lockPath));
    EXPECT_TRUE(responder.messages[0].text.endsWith(KeptAsItWas));
    EXPECT_TRUE(SameCase(*CaseData, before));
    EXPECT_TRUE(CaseFilePath().isEmpty());

    // "Fall speichern" of another case does not replace it either.
    main_->OpenCaseFile(other);
    EXPECT_EQ(LockOwner(other + QStringLiteral(".lock")), QCoreApplication::applicationPid());
    responder.messages.clear();
    responder.paths.push_back(path);
    main_->SaveAction->trigger();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.startsWith(elsewhere)) << responder.messages[0].text.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    file.close();

    // The other copy crashes: its lock is left behind, and taken over.
    holder.Kill();
    ASSERT_TRUE(QFile::exists(lockPath));
    responder.messages.clear();
    EXPECT_EQ(ClosingModals([&] { main_->OpenCaseFile(path); }), form_);
    EXPECT_TRUE(responder.messages.isEmpty()) << responder.Texts().join(" | ").toStdString();
    EXPECT_EQ(CaseFilePath(), path);
    EXPECT_EQ(LockOwner(lockPath), QCoreApplication::applicationPid());
    EXPECT_FALSE(QFile::exists(other + QStringLiteral(".lock")));
    // Opening it again here is no conflict with itself.
    EXPECT_EQ(ClosingModals([&] { main_->OpenCaseFile(path); }), form_);
    EXPECT_TRUE(responder.messages.isEmpty());

    // The end of the program gives the lock up.
    ResetCaseSession();
    EXPECT_FALSE(QFile::exists(lockPath));
}

// The lock lies beside the file itself, whatever name the case was opened by, and a new case's file
// in the cases folder is locked from its first answer on.
TEST_F(CaseSessionTest, TheLockLiesBesideTheRealFileAndNewCasesAreLockedFromTheStart) {
    RunNewCase(5);
    const QString autosaved = CaseFilePath();
    EXPECT_EQ(LockOwner(autosaved + QStringLiteral(".lock")), QCoreApplication::applicationPid());
    EXPECT_FALSE(LockHolder(autosaved).Holds());

    const QString path = WriteCase(QStringLiteral("fall.sed"), MakeCase(12));
    const QString link = files_.filePath(QStringLiteral("verknuepfung.sed"));
    ASSERT_TRUE(QFile::link(path, link));
    main_->OpenCaseFile(link);
    EXPECT_EQ(CaseFilePath(), link);
    EXPECT_EQ(LockOwner(path + QStringLiteral(".lock")), QCoreApplication::applicationPid());
    EXPECT_FALSE(QFile::exists(link + QStringLiteral(".lock")));
    EXPECT_FALSE(QFile::exists(autosaved + QStringLiteral(".lock")));
    EXPECT_FALSE(LockHolder(path).Holds()); // another program, by the other name
}

#ifdef Q_OS_UNIX
int ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Under a umask that lets everybody read: the autosave, its lock and the cases folder are the
// examiner's alone; the file is named by the time and a case code, and "Namen in Dateinamen" in the
// Datei menu brings back the name for the cases that follow, leaving the earlier file's name as it was.
TEST_F(CaseSessionTest, AutosavesArePrivateAndNamedWithoutTheParticipantUnlessChosen) {
    const mode_t umask = ::umask(0);
    RunNewCase(2);
    const QString first = CaseFilePath();
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); // "03/04/2025" is no date
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1_\\d{4}_[ACDEFHJKMNPRTUVWXY3479]{4}\\.sed$").arg(day))
                    .match(QFileInfo(first).fileName())
                    .hasMatch())
        << first.toStdString();
    EXPECT_EQ(ModeOf(first), 0600);
    EXPECT_EQ(ModeOf(first + QStringLiteral(".lock")), 0600);
    EXPECT_EQ(ModeOf(CasesFolder()), 0700);
    EXPECT_FALSE(main_->NamesAction->isChecked());

    main_->NamesAction->trigger();
    EXPECT_TRUE(QSettings(QStringLiteral("korva"), QStringLiteral("korva")).value("namesInFileNames").toBool());
    RunNewCase(2);
    ::umask(umask);
    const QString second = CaseFilePath();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^03_04_2025_Anna_x_y_z_\\d{8}-\\d{6}\\.sed$"))
                    .match(QFileInfo(second).fileName())
                    .hasMatch())
        << second.toStdString();
    EXPECT_EQ(ModeOf(second), 0600);
    EXPECT_EQ(QDir(CasesFolder()).entryList({QStringLiteral("*.sed")}, QDir::Files),
              (QStringList{QFileInfo(second).fileName(), QFileInfo(first).fileName()})); // by name

    // The setting holds for the next start of the program; turned off, the settings file keeps nothing.
    EXPECT_TRUE(io::NamesInFileNames());
    main_->NamesAction->trigger();
    EXPECT_TRUE(QSettings(QStringLiteral("korva"), QStringLiteral("korva")).allKeys().isEmpty());
}

// A cases folder that is a link to a lab's shared folder keeps the rights given to the share; the
// case files in it are private all the same.
TEST_F(CaseSessionTest, ACasesFolderLinkedToASharedFolderKeepsItsRights) {
    const QString shared = files_.filePath(QStringLiteral("labor"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0775), 0);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(CasesFolder()).absolutePath()));
    ASSERT_TRUE(QFile::link(shared, CasesFolder()));
    const mode_t umask = ::umask(0);
    RunNewCase(2);
    ::umask(umask);
    EXPECT_EQ(QFileInfo(CaseFilePath()).canonicalPath(), QFileInfo(shared).canonicalFilePath());
    EXPECT_EQ(ModeOf(CaseFilePath()), 0600);
    EXPECT_EQ(ModeOf(shared), 0775);
}

// A case rated and then corrected twice in the answers table: its autosave stays private and
// name-free and keeps both corrections; the next new case starts without them.
TEST_F(CaseSessionTest, ARatedAndCorrectedCaseLeavesAPrivateNameFreeFileWithItsCorrections) {
    const mode_t umask = ::umask(0);
    RunNewCase(12);
    ASSERT_TRUE(ResultsReady);
    const QString path = CaseFilePath();
    const int original = CaseData->Ratings[2][3];
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    answers_->show();
    for (const int corrected : {original == 7 ? 8 : 7, 93}) {
        answers_->antwSGr->item(1, 2)->setText(QString::number(corrected));
        answers_->Button2Click();
    }
    answers_->hide();
    ::umask(umask);

    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_FALSE(QFileInfo(path).fileName().contains(QStringLiteral("Anna"))) << path.toStdString();
    responce onDisk;
    ASSERT_FALSE(io::ReadCaseFile(path, onDisk));
    EXPECT_EQ(onDisk.Ratings[2][3], 93);
    ASSERT_EQ(onDisk.Corrections.size(), 2u);
    const Correction& first = onDisk.Corrections[0];
    EXPECT_EQ((std::vector<int>{first.Concept, first.Scale, first.From, onDisk.Corrections[1].To}),
              (std::vector<int>{2, 3, original, 93}));
    EXPECT_EQ(onDisk.Corrections[1].From, first.To);
    const QDateTime at = QDateTime::fromString(QString::fromStdString(first.At), Qt::ISODate);
    EXPECT_TRUE(at >= before && at <= QDateTime::currentDateTime()) << first.At;
    EXPECT_EQ(onDisk.Corrections, CaseData->Corrections);

    RunNewCase(2);
    ASSERT_NE(CaseFilePath(), path);
    ASSERT_FALSE(io::ReadCaseFile(CaseFilePath(), onDisk));
    EXPECT_TRUE(onDisk.Corrections.empty());
}

// An invitation is the browser's until it is complete: this program neither continues it nor writes over
// it. Complete, it opens like any case, and what is saved of it (corrections, "Fall speichern" to its own
// file) keeps its token hash and the ids of its answers, so that its link still leads to it; a copy
// elsewhere is no invitation.
TEST_F(CaseSessionTest, AnInvitationIsLeftToTheBrowserUntilCompleteAndKeepsItsLinkWhenSaved) {
    const std::string token(64, 'b');
    const QString online = test::WriteInvitation(QDir(files_.path()), QStringLiteral("online.sed"), MakeCase(5), token);
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray onlineBytes = bytesOf(online);
    EXPECT_EQ(ClosingModals([&] { main_->OpenCaseFile(online); }), nullptr) << "no form for it";
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, MessageType::Warning);
    const QString refusal = responder.messages[0].text;
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Der Fall „online.sed“ ist eine Einladung, im Browser zu antworten, "
                                                  "und noch nicht vollständig (5 von 12 Antworten).")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(KeptAsItWas));
    EXPECT_TRUE(CaseFilePath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(online + QStringLiteral(".lock")));

    const QString path = test::WriteInvitation(QDir(files_.path()), QStringLiteral("fertig.sed"), MakeCase(12), token);
    responder.messages.clear();
    main_->OpenCaseFile(path);
    ASSERT_TRUE(ResultsReady);
    answers_->show();
    answers_->antwSGr->item(1, 2)->setText(QStringLiteral("77"));
    answers_->Button2Click();
    answers_->hide();
    const auto expectInvitation = [](const QString& file, const std::string& hash, std::size_t ids) {
        responce onDisk;
        io::CaseInvitation invitation;
        ASSERT_FALSE(io::ReadInvitedCase(file, onDisk, invitation));
        EXPECT_EQ(invitation.TokenSha256, hash);
        EXPECT_EQ(invitation.AnswerIds.size(), ids);
        EXPECT_EQ(onDisk.Ratings[2][3], 77);
        EXPECT_TRUE(IsComplete(onDisk));
    };
    expectInvitation(path, token, 12);

    responder.paths.push_back(path); // its own file
    main_->SaveAction->trigger();
    expectInvitation(path, token, 12);
    responder.paths.push_back(files_.filePath(QStringLiteral("kopie.sed")));
    main_->SaveAction->trigger();
    expectInvitation(files_.filePath(QStringLiteral("kopie.sed")), std::string(), 0);

    // Not over an invitation still answered, either.
    responder.messages.clear();
    responder.paths.push_back(online);
    main_->SaveAction->trigger();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("wird die Datei hier nicht ersetzt")));
    EXPECT_EQ(bytesOf(online), onlineBytes);
}

// A case file that others may read: the examiner is asked once per file in a run. Nein leaves it as it
// is; Ja makes it the owner's alone, and closes the cases folder with it when that is open to others.
TEST_F(CaseSessionTest, OpeningACaseOthersCanReadOffersToMakeItPrivateOnce) {
    const auto readable = [this](const QString& folder, const QString& name, int mode) {
        const QString path = test::WriteCase(QDir(folder), name, MakeCase(12));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
        return path;
    };
    const QString declined = readable(files_.path(), QStringLiteral("geteilt.sed"), 0644);
    responder.answers.push_back(platform::MessageButton::No);
    main_->OpenCaseFile(declined);
    ASSERT_EQ(responder.messages.size(), 2);
    EXPECT_EQ(responder.messages[0].type, MessageType::Confirmation);
    EXPECT_EQ(responder.messages[0].buttons, platform::ButtonsYesNo);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("Die Datei „%1“ können auch andere Benutzer dieses Computers lesen. Sie enthält die "
                             "Angaben und Antworten einer Person.\n\nSoll die Datei nur noch für Sie lesbar sein?")
                  .arg(QFileInfo(declined).canonicalFilePath()));
    EXPECT_EQ(responder.messages[1].text, Analysed); // the case is opened either way
    EXPECT_EQ(ModeOf(declined), 0644);
    responder.messages.clear();
    main_->OpenCaseFile(declined);
    EXPECT_EQ(responder.Texts(), QStringList{Analysed});

    const QString accepted = readable(files_.path(), QStringLiteral("gruppe.sed"), 0640);
    ASSERT_EQ(::chmod(QFile::encodeName(files_.path()).constData(), 0755), 0);
    responder.messages.clear();
    main_->OpenCaseFile(accepted); // Ja
    EXPECT_EQ(responder.messages.size(), 2);
    EXPECT_EQ(ModeOf(accepted), 0600);
    EXPECT_EQ(ModeOf(files_.path()), 0755); // a folder of the examiner's own is theirs to manage

    // A folder and a file made under a permissive umask.
    ASSERT_TRUE(QDir().mkpath(CasesFolder()));
    ASSERT_EQ(::chmod(QFile::encodeName(CasesFolder()).constData(), 0755), 0);
    const QString autosave = readable(CasesFolder(), QStringLiteral("03_04_2025_Anna_20250403-101512.sed"), 0644);
    responder.messages.clear();
    main_->OpenCaseFile(autosave); // Ja
    ASSERT_EQ(responder.messages.size(), 2);
    EXPECT_TRUE(responder.messages[0].text.contains(
        QStringLiteral("\nAuch den Ordner der Fälle „%1“ können andere Benutzer öffnen.\n\nSollen die Datei und "
                       "der Ordner nur noch für Sie lesbar sein?")
            .arg(QFileInfo(CasesFolder()).canonicalFilePath())))
        << responder.messages[0].text.toStdString();
    EXPECT_EQ(ModeOf(autosave), 0600);
    EXPECT_EQ(ModeOf(CasesFolder()), 0700);
    EXPECT_EQ(CaseFilePath(), autosave); // and it keeps its name
}
#endif

// --- Tabelle öffnen --------------------------------------------------------------------------------

// The lists and answers above as a German spreadsheet writes them: semicolons, Windows-1252, CRLF.
QByteArray SpreadsheetTable() {
    QByteArray bytes = "Begriff";
    for (const QString& scale : Scales) {
        bytes += ';' + scale.toLatin1();
    }
    bytes += "\r\n";
    for (int c = 1; c <= Concepts.size(); ++c) {
        bytes += Concepts[c - 1].toLatin1();
        for (int s = 1; s <= Scales.size(); ++s) {
            bytes += ';' + QByteArray::number(WorkedAnswer(c, s));
        }
        bytes += "\r\n";
    }
    return bytes;
}

class TableOpenTest : public CaseSessionTest {
protected:
    void SetUp() override {
        CaseSessionTest::SetUp();
        tableForm_ = &Install(TableCaseForm);
    }
    QString WriteTable(const QString& name, const QByteArray& bytes) {
        const QString path = files_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // "Tabelle öffnen" on `path`; the examiner fills in the small form with `script` (which ends it).
    // Without a script no window may come up.
    void OpenTable(const QString& path, std::function<void()> script = {}) {
        responder.paths.push_back(path);
        if (script) {
            When(tableForm_, std::move(script));
        } else {
            QTimer::singleShot(0, [] {
                while (QWidget* w = QApplication::activeModalWidget()) {
                    ADD_FAILURE() << w->objectName().toStdString() << " came up";
                    w->close();
                }
            });
        }
        main_->TableAction->trigger();
        QCoreApplication::processEvents();
    }
    QStringList CasesSaved() const { return QDir(CasesFolder()).entryList({QStringLiteral("*.sed")}, QDir::Files); }

    TTableCaseForm* tableForm_ = nullptr;
};

// A spreadsheet's table becomes a case of its own in the cases folder, locked like a new case, analysed
// as an opened complete case; every result window and the report show it.
TEST_F(TableOpenTest, TheTableIsSavedAsACaseAndEveryResultShowsIt) {
    const QString table = WriteTable(QStringLiteral("Frau Ärger.csv"), SpreadsheetTable());
    QString proposed;
    OpenTable(table, [&] {
        proposed = tableForm_->NameEdit->text();
        tableForm_->gebdatEdit->setText(QStringLiteral("01.02.1990"));
        QTest::mouseClick(tableForm_->OkButton, Qt::LeftButton);
    });
    ASSERT_EQ(responder.files.size(), 1);
    EXPECT_FALSE(responder.files[0].save);
    EXPECT_EQ(responder.files[0].filter, TSDAppForm::TableDialogFilter);
    EXPECT_EQ(proposed, "Frau Ärger");
    EXPECT_EQ(responder.Texts(), QStringList{Analysed});
    EXPECT_TRUE(CaseComplete);
    EXPECT_TRUE(ResultsReady);
    EXPECT_EQ(main_->windowTitle(), "SD - GELADENER FALLFrau Ärger");

    // Saved like a new case: in the cases folder, locked, and it opens as the case in memory.
    ASSERT_EQ(CasesSaved().size(), 1);
    EXPECT_EQ(QFileInfo(CaseFilePath()).absoluteFilePath(), QDir(CasesFolder()).absoluteFilePath(CasesSaved().front()));
    EXPECT_EQ(LockOwner(CaseFilePath() + QStringLiteral(".lock")), QCoreApplication::applicationPid());
    ExpectFileHoldsState(CaseFilePath());
    responce expected = MakeCase(12);
    expected.Name = "Frau Ärger";
    expected.BirthDate = "01.02.1990";
    expected.TestDate = ToStd(platform::TodayShortDate());
    EXPECT_TRUE(SameCase(*CaseData, expected));

    auto& answers = Install(antwForm);
    auto& tables = Install(FAForm);
    auto& chart = Install(fasForm);
    auto& profile = Install(profilForm);
    const std::pair<QToolButton*, QWidget*> results[] = {{main_->antwSB, &answers},
                                                         {main_->FaAnalButton, &tables},
                                                         {main_->FASButton, &chart},
                                                         {main_->SDPButton, &profile}};
    for (const auto& [button, window] : results) {
        SCOPED_TRACE(button->text().toStdString());
        When(window, [w = window] { w->close(); });
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(responder.Texts(), QStringList{Analysed}); // no "no results"
    EXPECT_EQ(answers.antwSGr->verticalHeaderItem(3)->text(), "GELD");
    EXPECT_EQ(answers.antwSGr->horizontalHeaderItem(0)->toolTip(), "1. SCHÖN-HÄSSLICH");
    EXPECT_EQ(answers.antwSGr->item(3, 2)->text(), QString::number(WorkedAnswer(4, 3)));
    EXPECT_EQ(tables.FaFallEdit->text(), "Frau Ärger,  Testdatum: " + platform::TodayShortDate());

    const QString pdf = files_.filePath(QStringLiteral("bericht.pdf"));
    responder.paths.push_back(pdf);
    main_->ReportAction->trigger();
    const QString report = test::PageText(pdf);
    EXPECT_TRUE(report.contains(QStringLiteral("Frau Ärger"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("SCHÖN-HÄSSLICH")));
    EXPECT_TRUE(report.contains(QStringLiteral("ICH SELBST")));
}

// Tables that cannot be read or analysed are refused before the form, and Abbrechen in the form: the
// case in memory, its results, its file and the cases folder stay as they were.
TEST_F(TableOpenTest, RefusedTablesAndAbbrechenChangeNothing) {
    const QString complete = WriteCase(QStringLiteral("fertig.sed"), MakeCase(12));
    main_->OpenCaseFile(complete);
    ASSERT_TRUE(ResultsReady);
    const responce before = *CaseData;
    const auto eigenvalues = Fanal::Eigenvalues;

    struct Case {
        const char* what;
        QString path;
        QString says; // empty: the form comes up and the examiner cancels it
    };
    const Case cases[] = {
        {"a value above 100", WriteTable(QStringLiteral("wert.csv"), "B;A-B;C-D;E-F\r\nX;1;2;3\r\nY;4;101;6\r\n"),
         QStringLiteral("wert.csv, Zeile 3: Der Wert 101 für Skala 2 (Spalte 3) liegt nicht zwischen 0 und 100.")},
        {"too few scales", WriteTable(QStringLiteral("schmal.csv"), "B;A-B;C-D\r\nX;1;2\r\nY;4;10\r\n"),
         QStringLiteral("Die Tabelle „schmal.csv“ lässt sich nicht auswerten. Der Fall hat zu wenige Skalen")},
        {"missing", files_.filePath(QStringLiteral("fehlt.csv")), QStringLiteral("fehlt.csv")},
        {"Abbrechen", WriteTable(QStringLiteral("gut.csv"), SpreadsheetTable()), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        responder.messages.clear();
        if (c.says.isEmpty()) {
            OpenTable(c.path, [this] {
                QTest::keyClicks(tableForm_->NameEdit, QStringLiteral("Bernd"));
                QTest::mouseClick(tableForm_->AbbrechenButton, Qt::LeftButton);
            });
            EXPECT_TRUE(responder.messages.isEmpty());
        } else {
            OpenTable(c.path);
            ASSERT_EQ(responder.messages.size(), 1);
            EXPECT_EQ(responder.messages[0].type, MessageType::Warning);
            EXPECT_TRUE(responder.messages[0].text.contains(c.says)) << responder.messages[0].text.toStdString();
            EXPECT_TRUE(responder.messages[0].text.endsWith(KeptAsItWas));
        }
        EXPECT_TRUE(SameCase(*CaseData, before));
        EXPECT_EQ(CaseData->Name, before.Name);
        EXPECT_TRUE(ResultsReady);
        EXPECT_EQ(Fanal::Eigenvalues, eigenvalues);
        EXPECT_EQ(CaseFilePath(), complete);
        EXPECT_TRUE(CasesSaved().isEmpty());
    }
}

// More scales than the new-case form holds and a proposed name longer than its field are taken, with
// the warning an opened case file gives, and the case is analysed.
TEST_F(TableOpenTest, WhatTheNewCaseFormWouldNotTakeIsTakenWithItsWarning) {
    const QByteArray wide = test::RatingsTable(31, 3);
    const QString longName(45, QLatin1Char('N'));
    OpenTable(WriteTable(longName + QStringLiteral(".csv"), wide),
              [this] { QTest::mouseClick(tableForm_->OkButton, Qt::LeftButton); });
    EXPECT_EQ(responder.Texts(),
              QStringList({QStringLiteral("Der Fall aus „%1.csv“ ist geöffnet. Bitte beachten Sie:\n"
                                          "Name ist länger als 40 Zeichen.\n"
                                          "Der Fall hat 31 Skalen; im Formular „SD - Neuer Fall“ lassen sich "
                                          "höchstens 30 eintragen.")
                               .arg(longName),
                           Analysed}));
    EXPECT_EQ(ToQ(CaseData->Name), longName);
    EXPECT_EQ(CaseData->ScaleCount, 31);
    EXPECT_TRUE(ResultsReady);
    ExpectFileHoldsState(CaseFilePath());
}

} // namespace

// `korva CASE.sed`: the windows start with the case opened as the open-case command opens it.
TEST(StartWithCaseFile, OpensTheCaseOnceTheEventLoopRuns) {
    QTemporaryDir dir;
    platform::SetScreenSizeOverride(QSize(1024, 768));
    platform::RecordingResponder responder;
    QString error;
    const QString complete = dir.filePath(QStringLiteral("fertig.sed"));
    ASSERT_EQ(test::WriteFailure(io::WriteCaseFile(complete, MakeCase(12))), "");
    const QString interrupted = dir.filePath(QStringLiteral("halb.sed"));
    ASSERT_EQ(test::WriteFailure(io::WriteCaseFile(interrupted, MakeCase(4))), "");

    const CaseSessionScope session;
    StartWindows(complete);
    EXPECT_TRUE(responder.messages.isEmpty()); // not before the event loop runs
    QCoreApplication::processEvents();
    EXPECT_EQ(responder.Texts(), QStringList{Analysed});
    EXPECT_TRUE(ResultsReady);
    EXPECT_EQ(SDAppForm->windowTitle(), QStringLiteral("SD - GELADENER FALL") + Name);
    DestroyWindows();

    StartWindows(interrupted);
    QWidget* shown = nullptr;
    QString nameShown;
    // Queued after the open, so it runs inside the form's own loop.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget();
        if (shown != nullptr) {
            nameShown = shown->findChild<QLineEdit*>(QStringLiteral("NameEdit"))->text();
            shown->close();
        }
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, NewCaseForm);
    EXPECT_EQ(nameShown, Name);
    EXPECT_FALSE(ResultsReady);
    DestroyWindows();
    ResetCaseState();
    platform::SetScreenSizeOverride(std::nullopt);
}

// The mean case saved in the comparison, opened at once, is analysed like any case and becomes the case
// of the program, with its file.
TEST_F(CaseSessionTest, AMeanCaseSavedInTheComparisonOpensWithItsResults) {
    CaseLibraryForm& library = Make<CaseLibraryForm>();
    ComparisonForm& comparison = Make<ComparisonForm>();
    main_->Flow().ConnectCaseLibrary(library, comparison);
    QStringList cases;
    for (const char* name : {"a.sed", "b.sed", "c.sed"}) {
        cases << WriteCase(QString::fromLatin1(name), MakeCase(12));
    }
    ASSERT_TRUE(comparison.LoadCases(cases));
    const QString mean = QFileInfo(cases.front()).dir().filePath(QStringLiteral("mittel.sed"));
    responder.paths.push_back(mean);
    responder.answers.push_back(platform::MessageButton::Yes); // open it now
    comparison.MeanButton->click();
    EXPECT_TRUE(ResultsReady);
    EXPECT_TRUE(responder.Texts().contains(Analysed));
    EXPECT_EQ(CaseData->Name, "Mittelwert aus 3 Fällen");
    EXPECT_EQ(CaseFilePath(), mean);
}
