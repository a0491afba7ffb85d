// The main window driven as a person would: its commands, the status line, the ways to end the
// program, and the run of a new case up to the analysis messages.
#include "app/SDAppForm.h"
#include "GuiTest.h"
#include "PdfText.h"
#include "RecordingResponder.h"
#include "ShippedExample.h"
#include "WorkedCase.h"
#include "analysis/Fanal.h"
#include "app/CaseFlow.h"
#include "app/CommandIcons.h"
#include "app/Hints.h"
#include "app/Startup.h"
#include "case/CaseSession.h"
#include "case/CaseState.h"
#include "case/Text.h"
#include "library/CaseLibraryForm.h"
#include "library/InvitationForm.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Translations.h"
#include "rating/PresentationForm.h"
#include "setup/NewCaseForm.h"
#include "views/DistanceForm.h"
#include "views/FAForm.h"
#include "views/antwForm.h"
#include "views/fasForm.h"
#include "views/profilForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <utility>

#include <functional>
#include <memory>
#include <vector>

using namespace korva;
using cases::CaseOpened;
using cases::CaseSessionScope;
using cases::ResetCaseState;
using cases::ToQ;
using library::CaseLibraryForm;
using library::InvitationForm;
using platform::MessageType;

namespace {

// Spelled out in full rather than read from TSDAppForm::NoResultsText, so a changed wording in the
// program fails the tests that compare with this constant.
const QString NoResults =
    QStringLiteral("ES LIEGEN KEINE ERGEBNISSE VOR.\nSie müssen zuerst einen neuen SD-Fall anlegen");

// Puts a case into CaseData: one row of ratings per concept.
void FillCase(const std::string& name, const std::vector<std::vector<int>>& rows) {
    // The record counts concepts and scales from 1 and the rows count from 0, so rows[0][0]
    // becomes Ratings[1][1]. There must be at least one row, and no row may be shorter than the
    // first, whose length becomes ScaleCount. Nothing is cleared: ratings beyond the new counts
    // keep their earlier values, and CaseComplete and ResultsReady stay for the caller to set.
    CaseData->Name = name;
    CaseData->ConceptCount = static_cast<std::uint8_t>(rows.size());
    CaseData->ScaleCount = static_cast<std::uint8_t>(rows.front().size());
    for (int c = 1; c <= CaseData->ConceptCount; ++c) {
        CaseData->ConceptNames[c] = "BEGRIFF " + std::to_string(c);
        for (int s = 1; s <= CaseData->ScaleCount; ++s) {
            CaseData->Ratings[c][s] = static_cast<std::uint8_t>(rows[c - 1][s - 1]);
        }
    }
    for (int s = 1; s <= CaseData->ScaleCount; ++s) {
        CaseData->ScaleNames[s] = "POL" + std::to_string(s) + "-GEGENPOL";
    }
}

// The engine's worked case: one the analysis takes.
const std::vector<std::vector<int>> GoodCase = test::WorkedRows();
// Scales 1 and 3 rise and fall together, as do 2 and 4: the inversion meets a singular matrix.
const std::vector<std::vector<int>> SingularCase = {{0, 50, 0, 50}, {100, 0, 50, 0}, {0, 50, 0, 50}};
// Three concepts on two scales: FillCase makes ScaleCount 2 from the inner length, and the
// analysis answers with TooFewScales before any question of a singular matrix.
const std::vector<std::vector<int>> TwoScales = {{10, 90}, {40, 20}, {70, 50}};

// Runs the action while a modal window is open, then closes that window; returns the window.
QWidget* WhileModal(const std::function<void()>& open, const std::function<void()>& inside = {}) {
    // The timer is armed before open() because a modal window keeps open() from returning until it
    // is closed. The timer then fires in that window's own event loop, runs inside() as the person
    // at the screen, and closes the window so that open() can return.
    QWidget* seen = nullptr;
    QTimer::singleShot(0, [&] {
        seen = QApplication::activeModalWidget();
        if (inside) {
            inside();
        }
        // Null when open() returned without showing a modal window. In that case the timer fires
        // in processEvents below, inside() still runs if given, and the caller gets nullptr.
        if (seen != nullptr) {
            seen->close();
        }
    });
    open();
    // Must stay before the return: the timer's lambda holds references to seen and inside, which
    // end with this function.
    QCoreApplication::processEvents(); // the timer has fired, whether or not a window opened
    return seen;
}

// The screen size given here is what the geometry checks count with. The base's responder records
// messages and file dialogs in place of a person, so no test waits for a click on a message.
class MainWindowTest : public test::GuiTest {
protected:
    MainWindowTest() : GuiTest(QSize(1024, 768)) {}

    void SetUp() override {
        GuiTest::SetUp();
        platform::InstallGermanTranslations(); // as at the program's start
        // Cleared before the window is made, so the hides and shows counted later belong to this
        // window and not to an earlier test.
        platform::ResetShellLog();
        window = &Install(SDAppForm);
        window->show();
        // Mouse positions and geometry mean something once the window is on the screen. If the
        // wait fails, the fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override {
        GuiTest::TearDown();
        // Null marks the fixture as taken down. The test that ends the program twice calls SetUp
        // again when it sees this, and since it also calls TearDown itself, the test framework's
        // own call comes second: both have to bear that.
        window = nullptr;
    }

    // For this screen the free area spans x 0 to 1023 and y 33 to 745, so the point is (511, 389),
    // well away from the command bar and the status line.
    QPoint FreePoint() const { return window->FreeArea().center(); }

    TSDAppForm* window = nullptr;
};

TEST_F(MainWindowTest, StartsCoveringTheScreenWithItsCaption) {
    EXPECT_EQ(window->windowTitle(), "KORVA_2");
    EXPECT_EQ(window->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->Label1->text(), "KORVA_2");
    EXPECT_TRUE(platform::TaskbarHidden());
    // Exactly one call: the taskbar is hidden once while starting, not again when the window is
    // shown or exposed.
    EXPECT_EQ(platform::GetShellLog().hides, 1);
    // Command bar on top, status line at the bottom, the free area between them.
    EXPECT_EQ(window->SpeedPanel->geometry(), QRect(0, 0, 1024, 33));
    EXPECT_EQ(window->StatusBar->geometry(), QRect(0, 768 - 22, 1024, 22));
    // The free area is what the bar and the status line leave: 768 - 33 - 22 = 713 pixels high.
    EXPECT_EQ(window->FreeArea(), QRect(0, 33, 1024, 768 - 33 - 22));
}

TEST_F(MainWindowTest, CommandsSitOnTheBarWithoutOverlapAndShowTheirWholeCaption) {
    struct Expected {
        QAbstractButton* button;
        const char* caption;
        int left; // -1: our own place, checked below
        // Compared only together with left, so the rows with -1 put 0 here and it is never read.
        int width;
    };
    // The rows must stand in the order of the buttons from left to right, because the overlap
    // check compares each button with the row before it.
    const Expected table[] = {
        {window->NeuFallButton, "NEUER FALL", 4, 148}, {window->OpenButton, "Fall öffnen", -1, 0},
        {window->SDPButton, "Profil", -1, 0},          {window->antwSB, "Antworten", 311, 91},
        {window->FaAnalButton, "F-ANALYSE", 404, 102}, {window->FASButton, "F-SCORE", 512, 111},
        {window->helpBBtn, "Hilfe", 629, 70},          {window->ExitBtn, "Ende", 706, 84},
        {window->FileButton, "Datei", -1, 0},
    };
    int previousRight = 0;
    for (const Expected& e : table) {
        SCOPED_TRACE(e.caption);
        const QRect g = e.button->geometry();
        EXPECT_EQ(e.button->text(), QString::fromUtf8(e.caption));
        if (e.left >= 0) {
            EXPECT_EQ(g.left(), e.left);
            EXPECT_EQ(g.width(), e.width);
        }
        EXPECT_EQ(g.height(), 25);
        EXPECT_GE(g.top(), 4);
        // The bar is 33 pixels high, so its last row is 32. With a height of 25 the top may lie
        // between 4 and 8.
        EXPECT_LE(g.bottom(), 32);
        // QRect::right() is left + width - 1, so buttons may touch but not share a pixel column.
        // NEUER FALL ends at 4 + 148 - 1 = 151, and the next button may start at 152.
        EXPECT_GT(g.left(), previousRight) << "overlaps the command before it";
        previousRight = g.right();
        const int picture = e.button->icon().isNull() ? 0 : e.button->iconSize().width() + 4;
        // The width the caption needs: the text in the button's own font, the icon with a gap of 4
        // if there is one, and 6 for the edges. With an icon 16 wide that is the text plus 26.
        const int needed = QFontMetrics(e.button->font()).horizontalAdvance(e.button->text()) + picture + 6;
        EXPECT_LE(needed, g.width()) << "caption does not fit";
        EXPECT_FALSE(e.button->text().contains('&'));
        // QFont::family() gives the name asked for, not the font the system found for it, so this
        // holds even on a machine without Tahoma.
        EXPECT_EQ(e.button->font().family(), "Tahoma");
        EXPECT_EQ(e.button->font().pointSize(), 10);
    }
    EXPECT_EQ(window->NeuFallButton->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainWindowTest, EveryResultCommandAnswersNoResultsBeforeTheFirstCase) {
    const std::pair<QString, std::function<void()>> commands[] = {
        {"Antworten", [this] { QTest::mouseClick(window->antwSB, Qt::LeftButton); }},
        {"F-ANALYSE", [this] { QTest::mouseClick(window->FaAnalButton, Qt::LeftButton); }},
        {"F-SCORE", [this] { QTest::mouseClick(window->FASButton, Qt::LeftButton); }},
        {"Profil", [this] { QTest::mouseClick(window->SDPButton, Qt::LeftButton); }},
        {"Bericht (PDF)", [this] { window->ReportAction->trigger(); }},
        {"Distanzen", [this] { window->DistancesAction->trigger(); }},
    };
    for (const auto& [name, click] : commands) {
        SCOPED_TRACE(name.toStdString());
        // Emptied in each round, since the check below wants exactly one message per command.
        responder.messages.clear();
        click();
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages[0].type, MessageType::Information);
        EXPECT_EQ(responder.messages[0].text, NoResults);
        EXPECT_EQ(responder.messages[0].buttons, platform::ButtonsOk);
        EXPECT_EQ(window->windowTitle(), "KORVA_2");
    }
}

TEST_F(MainWindowTest, WithResultsEachResultCommandOpensItsWindowModally) {
    FillCase("Anna", GoodCase);
    ASSERT_TRUE(Fanal::RunAnalysis(*CaseData));
    // Set by hand because the analysis is called directly here and not through NEUER FALL.
    ResultsReady = true;
    TantwForm answers;
    TFAForm tables;
    TfasForm chart;
    TprofilForm profile;
    // The commands find their windows through these global pointers. Here they point to windows on
    // the stack, so they must be null again before the function returns. An ASSERT between here
    // and the resetting would return early and leave them dangling; the checks in between are
    // therefore EXPECTs.
    antwForm = &answers;
    FAForm = &tables;
    fasForm = &chart;
    profilForm = &profile;
    const std::pair<QAbstractButton*, QWidget*> table[] = {{window->antwSB, &answers},
                                                           {window->FaAnalButton, &tables},
                                                           {window->FASButton, &chart},
                                                           {window->SDPButton, &profile}};
    for (const auto& [button, expected] : table) {
        SCOPED_TRACE(button->text().toStdString());
        // The capture b = button makes a plain variable of it, as C++17 does not let a lambda
        // capture a structured binding by name.
        EXPECT_EQ(WhileModal([b = button] { QTest::mouseClick(b, Qt::LeftButton); }), expected);
        EXPECT_FALSE(responder.Texts().contains(NoResults));
    }
    // "Distanzen" of the Datei menu likewise.
    DistanceForm distances;
    distanceForm = &distances;
    EXPECT_EQ(WhileModal([this] { window->DistancesAction->trigger(); }), &distances);
    EXPECT_FALSE(responder.Texts().contains(NoResults));
    antwForm = nullptr;
    FAForm = nullptr;
    fasForm = nullptr;
    profilForm = nullptr;
    distanceForm = nullptr;
}

// On a 1024 x 768 screen every command lies on the screen: the buttons of the bar, and the file
// commands in the menu of "Datei", which a click on them or their keyboard shortcuts reach.
TEST_F(MainWindowTest, EveryCommandCanBeReachedOnA1024PixelScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1024, 768)) << "the test screen is not 1024 x 768";
    for (const QAbstractButton* b : window->SpeedPanel->findChildren<QAbstractButton*>()) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_TRUE(b->isVisible());
        // The button's position is relative to its parent, so both corners are moved to screen
        // coordinates before they are compared with the screen.
        EXPECT_TRUE(screen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())));
    }

    QStringList captions;
    for (const QAction* a : window->FileMenu->actions()) {
        captions << (a->isSeparator() ? QStringLiteral("—") : a->text());
    }
    // Compares the order as well as the captions. The two entries after the separator have no row
    // in the command table below, so they are not run in this test.
    EXPECT_EQ(captions, QStringList({"Fall öffnen", "Tabelle öffnen", "Fall speichern", "Bericht (PDF)", "Distanzen",
                                     "Fälle", "Einladungen", "—", "Namen in Dateinamen", "Fallablage"}));
    // Each command its own picture.
    std::vector<std::pair<QString, QImage>> pictures;
    for (const QAction* a : window->FileMenu->actions()) {
        // Entries without an icon, such as the separator, are passed over: their empty pictures
        // would be equal to each other and fail the comparison.
        if (a->icon().isNull()) {
            continue;
        }
        const QImage picture = a->icon().pixmap(16, 16).toImage();
        // Each picture is compared with those collected so far, which covers every pair once.
        // QImage compares the pixels, so two different files that look the same at 16 x 16 also
        // fail.
        for (const auto& [other, seen] : pictures) {
            EXPECT_NE(picture, seen) << a->text().toStdString() << " looks like " << other.toStdString();
        }
        pictures.emplace_back(a->text(), picture);
    }

    // The case library and the invitations open modally; closed again at once.
    CaseLibraryForm library;
    caseLibraryForm = &library;
    InvitationForm invitations;
    invitationForm = &invitations;
    int libraryShown = 0;
    int invitationsShown = 0;
    QTimer closer;
    closer.setInterval(5);
    // A modal window blocks the command that opened it, so it has to be closed from a timer
    // running in its own event loop. The timer repeats because the two windows are opened several
    // times, by keyboard and by mouse, and it counts each opening before closing it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == &library) {
            ++libraryShown;
            library.close();
        } else if (QApplication::activeModalWidget() == &invitations) {
            ++invitationsShown;
            invitations.close();
        }
    });
    closer.start();

    // What each command does before any case exists shows that it was reached.
    const auto opened = [this] { return responder.files.size() == 1 && !responder.files[0].save; };
    // Compares the whole list, so a second message fails just as a wrong text does.
    const auto said = [this](const QString& text) { return responder.Texts() == QStringList{text}; };
    struct Command {
        QAction* action;
        QKeySequence keys;
        // To be asked once after each run. For the two modal windows it reads the count and sets
        // it back to 0 with std::exchange, so the keyboard round and the mouse round each need
        // exactly one opening of their own.
        std::function<bool()> reached;
    };
    const Command commands[] = {
        {window->OpenAction, QKeySequence(Qt::CTRL | Qt::Key_O), opened},
        {window->TableAction, QKeySequence(Qt::CTRL | Qt::Key_T), opened},
        {window->SaveAction, QKeySequence(Qt::CTRL | Qt::Key_S), [&] { return said(CaseFlow::NoCaseText); }},
        {window->ReportAction, QKeySequence(Qt::CTRL | Qt::Key_P), [&] { return said(NoResults); }},
        {window->DistancesAction, QKeySequence(Qt::CTRL | Qt::Key_D), [&] { return said(NoResults); }},
        {window->CasesAction, QKeySequence(Qt::CTRL | Qt::Key_L), [&] { return std::exchange(libraryShown, 0) == 1; }},
        {window->InvitationsAction, QKeySequence(Qt::CTRL | Qt::Key_E),
         [&] { return std::exchange(invitationsShown, 0) == 1; }},
    };
    // By the keyboard, in the main window (active again once a window opened by a command is closed).
    for (const Command& c : commands) {
        SCOPED_TRACE(c.action->text().toStdString());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_EQ(c.action->shortcut(), c.keys);
        responder.messages.clear();
        responder.files.clear();
        QTest::keySequence(window, c.keys);
        EXPECT_TRUE(c.reached());
    }
    // By the mouse: the menu opens on the screen, and a click on the command runs it.
    for (const Command& c : commands) {
        SCOPED_TRACE(c.action->text().toStdString());
        responder.messages.clear();
        responder.files.clear();
        // Both stay null if the menu does not open. QRect::contains answers false for a null
        // rectangle, so the checks after the click then fail instead of passing by default.
        QRect menuOnScreen;
        QRect itemOnScreen;
        // Armed before the click on the button, because an open menu can keep that click from
        // returning. The ASSERT inside leaves just this lambda, not the test.
        QTimer::singleShot(0, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_EQ(popup, window->FileMenu);
            menuOnScreen = popup->geometry();
            const QRect item = window->FileMenu->actionGeometry(c.action);
            itemOnScreen = item.translated(popup->mapToGlobal(QPoint(0, 0)));
            // The item's position is in the menu's coordinates, which is what mouseClick wants;
            // the translated copy serves the check against the screen. This click runs the command
            // and also closes the menu.
            QTest::mouseClick(popup, Qt::LeftButton, {}, item.center());
        });
        QTest::mouseClick(window->FileButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen.contains(menuOnScreen)) << menuOnScreen.x() << "," << menuOnScreen.y();
        EXPECT_TRUE(screen.contains(itemOnScreen));
        EXPECT_FALSE(window->FileMenu->isVisible());
        EXPECT_TRUE(c.reached());
    }
    caseLibraryForm = nullptr;
    invitationForm = nullptr;
}

TEST_F(MainWindowTest, StatusLineShowsThePartOfTheHintAfterTheBar) {
    QTest::mouseMove(window->NeuFallButton);
    EXPECT_EQ(window->StatusBar->text(), "Neuen Fall anlegen");
    EXPECT_EQ(window->NeuFallButton->toolTip(), "Neuen Fall anlegen");

    QTest::mouseMove(window->ExitBtn);
    // The tooltip has text but the status line is empty, which is what a hint ending in a bar
    // gives. A hint without a bar, as on NeuFallButton above, appears in both places.
    EXPECT_EQ(window->StatusBar->text(), "");
    EXPECT_EQ(window->ExitBtn->toolTip(), "Beenden");

    QTest::mouseMove(window->FaAnalButton);
    EXPECT_EQ(window->StatusBar->text(), "Faktorenanalyse");
    QTest::mouseMove(window->helpBBtn); // no hint of its own, nor has the bar
    EXPECT_EQ(window->StatusBar->text(), "");
    QTest::mouseMove(window->antwSB);
    EXPECT_EQ(window->StatusBar->text(), "Probandenantworten");
    QTest::mouseMove(window, FreePoint());
    EXPECT_EQ(window->StatusBar->text(), "");

    // The file commands: the button names them with their shortcuts, each command says what it does.
    QTest::mouseMove(window->FileButton);
    EXPECT_EQ(window->FileButton->toolTip(), "Datei");
    EXPECT_EQ(window->StatusBar->text(),
              "Fall öffnen: Strg+O · Tabelle öffnen: Strg+T · Fall speichern: Strg+S · Bericht (PDF): Strg+P · "
              "Distanzen: Strg+D · Fälle: Strg+L · Einladungen: Strg+E");
    // The status text has to be read while the menu is open, since closing it may change the line.
    // It is kept here and checked once the click has returned.
    QString overSave;
    QTimer::singleShot(0, [&] {
        QTest::mouseMove(window->FileMenu, window->FileMenu->actionGeometry(window->SaveAction).center());
        overSave = window->StatusBar->text();
        window->FileMenu->close();
    });
    QTest::mouseClick(window->FileButton, Qt::LeftButton);
    EXPECT_EQ(overSave, "Fall unter einem gewählten Namen speichern");
}

TEST(Hints, BarSplitsTooltipFromStatusText) {
    struct Case {
        const char* hint;
        const char* tooltip;
        const char* status;
    };
    // The first bar divides and later ones are ordinary text: "a|b|c" gives the tooltip "a" and
    // the status "b|c". Without a bar the whole hint serves as both.
    const Case cases[] = {
        {"Beenden|", "Beenden", ""},
        {"Neuen Fall anlegen", "Neuen Fall anlegen", "Neuen Fall anlegen"},
        {"|nur unten", "", "nur unten"},
        {"a|b|c", "a", "b|c"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(HintTooltip(QString::fromUtf8(c.hint)), QString::fromUtf8(c.tooltip));
        EXPECT_EQ(HintStatus(QString::fromUtf8(c.hint)), QString::fromUtf8(c.status));
    }
    // A control without a hint of its own shows its parent's; one with only a tooltip shows that.
    QWidget parent;
    auto* plain = new QWidget(&parent);
    auto* tipped = new QWidget(&parent);
    // The double blank is there to be kept: HintOf has to return the tooltip unchanged, and to
    // prefer it to the parent's hint.
    tipped->setToolTip("Größe der Grafik  ändern");
    SetHint(&parent, "Leiste|Befehle");
    EXPECT_EQ(HintOf(plain), "Leiste|Befehle");
    EXPECT_EQ(HintOf(tipped), "Größe der Grafik  ändern");
}

// The command bar's pictures come from the SVG files in the resources, drawn with hard edges as pixel
// pictures: every pixel is either clear or fully covered.
TEST(CommandIcons, EveryPictureIsThereWithHardEdges) {
    for (const char* name :
         {"answers", "cases", "chart", "exit", "file", "open", "profile", "report", "save", "table", "tables"}) {
        SCOPED_TRACE(name);
        const QIcon icon = CommandIcon(QString::fromLatin1(name));
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(16, 16).toImage();
        ASSERT_EQ(image.size(), QSize(16, 16));
        int covered = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                // Smoothed edges would give values between 0 and 255.
                EXPECT_TRUE(alpha == 0 || alpha == 255) << x << "," << y << ": " << alpha;
                covered += alpha == 255 ? 1 : 0;
            }
        }
        // A blank picture would pass the check above, as all its pixels are clear. More than 30 of
        // the 256 must therefore be covered.
        EXPECT_GT(covered, 30);
    }
    // An unknown name gives a null icon, so the isNull check in the loop does detect a missing
    // picture.
    EXPECT_TRUE(CommandIcon(QStringLiteral("fehlt")).isNull());
}

// Ending the program: the window closes, the event loop ends, the state is released and the taskbar
// comes back.
TEST_F(MainWindowTest, EndeAndAClickOnTheFreeAreaEndTheProgram) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Ende", [this] { QTest::mouseClick(window->ExitBtn, Qt::LeftButton); }},
        {"free area", [this] { QTest::mouseClick(window, Qt::LeftButton, {}, FreePoint()); }},
    };
    for (const auto& [name, click] : ways) {
        SCOPED_TRACE(name);
        // The first round uses the window from the framework's SetUp. The second needs a new one,
        // because ending the program has released the case state and the round before has taken
        // the fixture down.
        if (!window) {
            SetUp();
        }
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If the click does not end the event loop, it is left after 5 seconds with 99, so the
        // comparison with 0 fails and the test run does not hang.
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(5000);
        // Queued and not called directly: the click has to arrive while exec() is running, as
        // there is no loop to end before that.
        QTimer::singleShot(0, click);
        EXPECT_EQ(QApplication::exec(), 0) << "the event loop did not end";
        watchdog.stop();

        // The window object is still there after the loop has ended; closing has merely hidden it.
        // It may be used until TearDown.
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(CaseData, nullptr);
        EXPECT_FALSE(Fanal::StateExists());
        EXPECT_FALSE(platform::TaskbarHidden());
        EXPECT_EQ(platform::GetShellLog().shows, 1);
        EXPECT_TRUE(responder.messages.isEmpty());
        TearDown();
    }
}

// The main window's command: refused without results, else the report goes where the save dialog
// says (a name without a suffix gets ".pdf"); a report that cannot be written is reported.
TEST_F(MainWindowTest, WritesTheReportOfTheCaseOnTheScreen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Hides the fixture's member of the same name, so all checks in this test read the messages
    // and file dialogs of this one.
    platform::RecordingResponder responder;

    *CaseData = test::ShippedExample();
    // The record is filled but no analysis has run: a case alone is not enough for a report. The
    // refusal comes before the save dialog, so no file is asked for.
    window->ReportAction->trigger();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text, TSDAppForm::NoResultsText);
    EXPECT_TRUE(responder.files.isEmpty());

    ASSERT_TRUE(Fanal::RunAnalysis(*CaseData));
    ResultsReady = true;
    // The examiner leaves the limit at 0.3 in the factor-space chart.
    TfasForm chart;
    window->Flow().ConnectFactorSpaceChart(chart);
    // Comes back in the report as "Sat-Limit 0.30": the limit is read through the chart connected
    // above and printed with two decimals.
    chart.limitEdit->setText(QStringLiteral("0.3"));
    responder.messages.clear();
    // One answer for each of the next three triggers, in this order: a name without a suffix, an
    // empty path for a cancelled dialog, and a path in a folder that does not exist.
    responder.paths = {dir.filePath(QStringLiteral("bericht")), QString(),
                       dir.filePath(QStringLiteral("fehlt/bericht.pdf"))};
    window->ReportAction->trigger();
    ASSERT_EQ(responder.files.size(), 1);
    EXPECT_TRUE(responder.files[0].save);
    // Its own title and file type, not those of "Fall speichern".
    EXPECT_EQ(responder.files[0].filter, QStringLiteral("PDF-Dateien (*.pdf)|*.pdf"));
    EXPECT_EQ(responder.files[0].title, QStringLiteral("Bericht speichern"));
    // A case without a file of its own: the documents folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Compares the folder alone; the name proposed is checked just by its suffix. When the system
    // names no documents folder, the home folder is expected.
    EXPECT_EQ(QFileInfo(responder.files[0].suggested).absolutePath(),
              QFileInfo(documents.isEmpty() ? QDir::homePath() : documents).absoluteFilePath());
    EXPECT_TRUE(responder.files[0].suggested.endsWith(QStringLiteral(".pdf")));
    // Afterwards a message says where the report is.
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, platform::MessageType::Information);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("Der Bericht ist unter „%1“ gespeichert.")
                  .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("bericht.pdf")))));
    responder.messages.clear();
    // The two flags are joined into one mask, so the check fails if either the group or others may
    // read the report.
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("bericht.pdf"))).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString text = test::PageText(dir.filePath(QStringLiteral("bericht.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Anna Beispiel")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sat-Limit 0.30"))) << text.toStdString();
    chart.limitEdit->setText(QStringLiteral("0.5"));

    window->ReportAction->trigger(); // cancelled: nothing happens
    EXPECT_TRUE(responder.messages.isEmpty());

    // Takes the third answer. The missing folder makes the writing fail, and the warning has to
    // name the file concerned.
    window->ReportAction->trigger();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, platform::MessageType::Warning);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("bericht.pdf")));

    // A case opened from a file: the report is proposed beside it, named after it.
    const CaseSessionScope session;
    QString refusal;
    // No anna.sed is written in this test: the case is taken as opened from this path although no
    // such file exists.
    ASSERT_TRUE(CaseOpened(dir.filePath(QStringLiteral("anna.sed")), refusal)) << refusal.toStdString();
    responder.paths = {QString()};
    window->ReportAction->trigger();
    // The empty answer cancels the dialog, yet its proposal is recorded. The list still holds the
    // three earlier dialogs, so the last entry is the one to look at.
    EXPECT_EQ(responder.files.back().suggested, dir.filePath(QStringLiteral("anna.pdf")));
}

TEST_F(MainWindowTest, ClicksElsewhereDoNotEndTheProgram) {
    struct Case {
        const char* name;
        QWidget* target;
        // In the coordinates of the target, not of the window.
        QPoint at;
        Qt::MouseButton button;
    };
    const Case cases[] = {
        {"status line", window->StatusBar, QPoint(300, 10), Qt::LeftButton},
        {"empty part of the command bar", window->SpeedPanel, QPoint(880, 16), Qt::LeftButton},
        {"label", window->Label1, QPoint(5, 5), Qt::LeftButton},
        {"right button on the free area", window, FreePoint(), Qt::RightButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(c.target, c.button, {}, c.at);
        EXPECT_TRUE(window->isVisible());
        // Ending the program would set this to null, so it shows that the case state was not
        // released either.
        EXPECT_NE(CaseData, nullptr);
    }
    // Pressed on the free area, released on the status line: no click.
    QTest::mousePress(window, Qt::LeftButton, {}, FreePoint());
    // Both events go to the main window itself. The status line starts at 768 - 22 = 746, so y =
    // 760 lies on it: the window must look at where the button is released and may not end the
    // program on the press alone.
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(100, 760));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(platform::TaskbarHidden());
}

TEST_F(MainWindowTest, HilfeShowsTheSupportContactCentred) {
    QTest::mouseClick(window->helpBBtn, Qt::LeftButton);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, MessageType::Information);
    EXPECT_EQ(responder.messages[0].text, SupportAddress());
    // Without this, the comparison above would also pass with two empty texts.
    EXPECT_FALSE(SupportAddress().isEmpty());
    EXPECT_EQ(responder.messages[0].buttons, platform::ButtonsOk);
    EXPECT_EQ(responder.messages[0].placement.kind, platform::Placement::ScreenCentre);
}

TEST_F(MainWindowTest, OpenCaseOffersCaseFilesScaleListsAndAllFiles) {
    // Answers for the two clicks below, used in the order they are added.
    responder.paths.push_back(QString()); // cancelled
    responder.paths.push_back("/nicht/vorhanden/fall.SED");
    QTest::mouseClick(window->OpenButton, Qt::LeftButton);
    EXPECT_TRUE(responder.messages.isEmpty());
    QTest::mouseClick(window->OpenButton, Qt::LeftButton);
    ASSERT_EQ(responder.files.size(), 2);
    EXPECT_FALSE(responder.files[0].save);
    // The blank before "SD - Skalen" belongs to the expected text; the comparison is exact.
    EXPECT_EQ(responder.files[0].filter, "SD - Dateien (*.SED)|*.SED| SD - Skalen (*.SKA)|*.SKA|Alle Dateien(*.*)|*.*");
    EXPECT_EQ(TSDAppForm::SaveDialogFilter, "Alle Dateien(*.*)|*.*");
    // A file that is not there is named, and nothing changes.
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, MessageType::Warning);
    // The message gives the file name without its folder and keeps the capitals of the suffix as
    // they were chosen.
    EXPECT_TRUE(responder.messages[0].text.startsWith("Die Datei „fall.SED“ gibt es nicht."));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "KORVA_2");
}

// --- The run of a new case --------------------------------------------------------------------------

class NewCaseTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Installed after the main window, as NEUER FALL opens this form modally and the tests
        // compare it with the window WhileModal has seen.
        form = &Install(NewCaseForm);
    }
    TNewCaseForm* form = nullptr;
};

TEST_F(NewCaseTest, CancelledFormRunsNoAnalysis) {
    // Values other than 0, so that the zeros expected afterwards prove that NEUER FALL has reset
    // them.
    CaseData->CurScale = 3;
    CaseData->CurConcept = 5;
    CaseComplete = true; // left from an earlier case: NEUER FALL must clear it and show the form
    EXPECT_EQ(WhileModal([&] { QTest::mouseClick(window->NeuFallButton, Qt::LeftButton); }), form);
    EXPECT_EQ(window->windowTitle(), "Semantisches Differential");
    EXPECT_EQ(CaseData->CurScale, 0);
    EXPECT_EQ(CaseData->CurConcept, 0);
    EXPECT_FALSE(CaseComplete);
    EXPECT_FALSE(ResultsReady);
    // Tells a run that never took place from one that failed, which would leave a different
    // status.
    EXPECT_EQ(Fanal::LastStatus(), Fanal::AnalysisStatus::NotRun);
    EXPECT_TRUE(responder.messages.isEmpty());
}

TEST_F(NewCaseTest, CompletedCaseIsAnalysedAndNamedInTheCaption) {
    // Runs while the form is open and stands for a person rating every concept. CaseComplete has
    // to be true before the form closes, because the analysis after it depends on that.
    const auto rate = [] {
        FillCase(" Anna", GoodCase); // a name typed with a leading blank keeps it
        CaseComplete = true;
    };
    EXPECT_EQ(WhileModal([&] { QTest::mouseClick(window->NeuFallButton, Qt::LeftButton); }, rate), form);
    EXPECT_TRUE(ResultsReady);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, MessageType::Information);
    EXPECT_EQ(responder.messages[0].text, "Die Ergebnisse sind ermittelt.");
    // The caption is the fixed text followed directly by the name: the blank before Anna is the
    // one typed in the name.
    EXPECT_EQ(window->windowTitle(), "SD - GELADENER FALL Anna");
}

TEST_F(NewCaseTest, FailedAnalysisWarnsAndLeavesNoResults) {
    struct Case {
        const char* name;
        // Points to the constant tables above, which outlive the test.
        const std::vector<std::vector<int>>* rows;
        QString warning;
    };
    const Case cases[] = {
        {"singular matrix", &SingularCase,
         QStringLiteral("Die aus dem Fall resultierende Matrix der Daten ist singulär.\n"
                        "Die Faktorenschätzungen lassen sich nicht ermitteln.")},
        {"too few scales", &TwoScales, ToQ(Fanal::StatusMessage(Fanal::AnalysisStatus::TooFewScales))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case had results.
        FillCase("Bert", GoodCase);
        // Gives the earlier case real results first, so the check afterwards shows that a failed
        // analysis takes them away and not that there never were any.
        ASSERT_TRUE(Fanal::RunAnalysis(*CaseData));
        ResultsReady = true;
        responder.messages.clear();

        const auto rate = [&] {
            ResetCaseState();
            // Set again inside the form because ResetCaseState has just cleared the state.
            // ResultsReady is thus true when the failing analysis begins, and that analysis itself
            // has to make it false.
            ResultsReady = true;
            FillCase("Carla", *c.rows);
            CaseComplete = true;
        };
        WhileModal([&] { window->NewItemClick(); }, rate);
        EXPECT_FALSE(ResultsReady);
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages[0].type, MessageType::Warning);
        EXPECT_EQ(responder.messages[0].text, c.warning);
        EXPECT_EQ(window->windowTitle(), "Semantisches Differential");

        responder.messages.clear();
        // The flag is also checked through a command: after the failure F-SCORE has to answer as
        // it does before the first case.
        QTest::mouseClick(window->FASButton, Qt::LeftButton);
        EXPECT_EQ(responder.Texts(), QStringList{NoResults});
    }
}

TEST_F(NewCaseTest, ACompleteCaseIsAnalysedWithoutTheForm) {
    FillCase("Dora", GoodCase);
    CaseComplete = true;
    // nullptr means that no modal window was open when the timer fired: with CaseComplete already
    // true, the form is passed over and the analysis follows at once.
    EXPECT_EQ(WhileModal([&] { window->PresentUndAuswert(); }), nullptr);
    EXPECT_TRUE(ResultsReady);
    EXPECT_EQ(responder.Texts(), QStringList{"Die Ergebnisse sind ermittelt."});
    // The two literals join to "SD - GELADENER FALLDora". A name without a leading blank follows
    // the fixed text without a gap, unlike " Anna" above.
    EXPECT_EQ(window->windowTitle(), "SD - GELADENER FALL"
                                     "Dora");
}

// After a case with results, a new case that is cancelled or broken off keeps the results only while
// they still describe the case in the record.
TEST_F(NewCaseTest, ResultsSurviveAnAbandonedCaseOnlyWhileTheRecordIsUnchanged) {
    struct Case {
        const char* name;
        // Runs while the form of the second case is open. An empty function stands for opening the
        // form and closing it again.
        std::function<void()> insideForm;
        bool resultsAfter;
    };
    const Case cases[] = {
        {"cancelled, nothing changed", [] {}, true},
        {"cancelled after other lists came in", [] { CaseData->ConceptNames[1] = "EIN ANDERER BEGRIFF"; }, false},
        {"broken off after some answers",
         [] {
             // One more than the rating set below: for concept 1 and scale 1 that is (37 + 11 + 5)
             // % 101 = 53, which becomes 54. A single changed answer is enough to drop the
             // results.
             CaseData->Ratings[1][1] = static_cast<std::uint8_t>(CaseData->Ratings[1][1] + 1);
             CaseData->CurConcept = 1;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCaseState();
        // The previous case used the lists the form proposes; it was rated and analysed.
        WhileModal([&] { window->NewItemClick(); });
        // Opening and closing the form first lets it put its lists into the record, so that the
        // second opening does not count as a change. If it leaves none, 13 by 13 is used so that
        // there is something to analyse.
        if (CaseData->ScaleCount == 0) {
            CaseData->ScaleCount = 13;
            CaseData->ConceptCount = 13;
        }
        for (int k = 1; k <= CaseData->ConceptCount; ++k) {
            for (int s = 1; s <= CaseData->ScaleCount; ++s) {
                // The remainder by 101 keeps the ratings between 0 and 100. Concept 2 on scale 3
                // gives 74 + 99 + 30 = 203, so 1. The scales must not rise and fall together, or
                // the analysis would meet a singular matrix and the ASSERT below would fail.
                CaseData->Ratings[k][s] = static_cast<std::uint8_t>((k * 37 + s * s * 11 + k * s * 5) % 101);
            }
        }
        ASSERT_TRUE(Fanal::RunAnalysis(*CaseData)) << Fanal::StatusMessage(Fanal::LastStatus());
        ResultsReady = true;
        responder.messages.clear();

        WhileModal([&] { window->NewItemClick(); }, c.insideForm);
        EXPECT_EQ(ResultsReady, c.resultsAfter);
        EXPECT_TRUE(responder.messages.isEmpty());
        EXPECT_EQ(window->windowTitle(), "Semantisches Differential");
    }
}

// --- Start-up -----------------------------------------------------------------------------------

TEST(Startup, CreatesTheSevenWindowsHiddenAndShowsTheMainWindowOverTheScreen) {
    // A size other than the fixture's, so a main window with a fixed 1024 x 768 would be noticed.
    // This test has no fixture and prepares screen, case state and shell log itself.
    platform::SetScreenSizeOverride(QSize(1280, 1024));
    ResetCaseState();
    platform::ResetShellLog();
    CreateWindows();
    // Filled after CreateWindows because it copies the pointers. The main window has to come
    // first: the loop after ShowMainWindow starts at 1 and expects all the others to be still
    // hidden.
    const std::vector<QWidget*> windows = {SDAppForm, NewCaseForm, PresentationForm, FAForm,
                                           fasForm,   profilForm,  antwForm};
    for (QWidget* w : windows) {
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isVisible());
    }
    ShowMainWindow();
    EXPECT_TRUE(SDAppForm->isVisible());
    EXPECT_EQ(SDAppForm->geometry(), QRect(0, 0, 1280, 1024));
    EXPECT_TRUE(platform::TaskbarHidden());
    for (std::size_t i = 1; i < windows.size(); ++i) {
        EXPECT_FALSE(windows[i]->isVisible());
    }
    // From here on the pointers in windows must not be used; the checks below look at the global
    // ones, which are null again.
    DestroyWindows();
    EXPECT_EQ(SDAppForm, nullptr);
    EXPECT_EQ(antwForm, nullptr);
    EXPECT_FALSE(platform::TaskbarHidden()); // a window that goes without closing still brings it back
    // The size applies beyond this test, so it is given back for the tests that follow.
    platform::SetScreenSizeOverride(std::nullopt);
}

TEST(Startup, OneCaseFilePathIsTakenAsTheCaseToOpen) {
    // The path comes back unchanged, capitals included. It has to be the sole argument and end in
    // ".sed" in any mix of capitals; all else gives an empty text, including two case files at
    // once and a bare "sed" without the point.
    EXPECT_EQ(CaseFileArgument({"/daten/fall.SED"}), "/daten/fall.SED");
    EXPECT_EQ(CaseFileArgument({"fall.sed"}), "fall.sed");
    EXPECT_EQ(CaseFileArgument({"Fall.Sed"}), "Fall.Sed");
    EXPECT_EQ(CaseFileArgument({"liste.SKA"}), "");
    EXPECT_EQ(CaseFileArgument({"a.sed", "b.sed"}), "");
    EXPECT_EQ(CaseFileArgument({}), "");
    EXPECT_EQ(CaseFileArgument({"sed"}), "");
}

} // namespace
