/*
 * Operates the new-case form through its own widgets and checks the layout, the two lists, the
 * global CaseData and the messages. The fixture installs the form and a fake rating display behind
 * the global form pointers, so that a click on PresentButton runs through to the closing message
 * without a participant. Tests prepare CaseData, show the form, edit it and click; afterwards they
 * compare CaseData and the responder, which records messages and file dialogs and supplies the
 * file names. CurConcept, CurScale and CaseComplete are shared by form, display and tests, so a
 * test that starts several cases has to put them back between rounds.
 */
#include "setup/NewCaseForm.h"

#include "GridTesting.h"
#include "GuiTest.h"
#include "case/CaseState.h"
#include "case/Text.h"
#include "io/ListFile.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "rating/PresentationForm.h"
#include "setup/ListGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace korva;
using cases::ToQ;
using platform::MessageType;

namespace {

// Stands in for the rating display: records that it was shown and plays the participant's part.
class FakeRatingDisplay : public TPresentationForm {
public:
    // Takes the place of a modal run and returns at once. The result is 0 for a finished and for a
    // broken-off procedure alike, so the form has to tell them apart by the case itself.
    int exec() override {
        ++shown;
        if (onShow) {
            onShow();
        }
        return 0;
    }
    // Stays 0 when a start was refused or cancelled, which is how the tests prove that the display
    // never opened.
    int shown = 0;
    // Runs while the form is still handling the click on PresentButton, so a test can look here at
    // what the case holds at that moment. When it is empty, exec() only counts.
    std::function<void()> onShow;
};

// Leaves the case as a finished procedure would: the position one past the last item, so 14 and 14
// for 13 concepts and 13 scales, and the mark of completion. No ratings are written, since the
// form's tests do not look at them.
void AnswerEveryItem() {
    CaseData->CurConcept = static_cast<std::uint8_t>(CaseData->ConceptCount + 1);
    CaseData->CurScale = static_cast<std::uint8_t>(CaseData->ScaleCount + 1);
    CaseComplete = true;
}

// Sends a mouse gesture with the left button held, as a person dragging in a header would.
void Drag(QWidget* w, QPoint from, QPoint to) {
    // sendEvent delivers at once, so the widget has dealt with one event before the next is made.
    // As in real Qt events, a move names no button but reports the left one as held, and the
    // release reports none as held any more.
    auto send = [w](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A single jump would not look like a drag, so the pointer travels in six steps. Multiplying
    // before dividing makes the last step land exactly on the target: over 16 pixels the offsets
    // are 3, 5, 8, 11, 13 and 16.
    const int steps = 6;
    for (int i = 1; i <= steps; ++i) {
        send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Puts a new form and a new fake display in place for each test, with the date fixed. By default
// the fake answers every item; a test that needs another course replaces onShow before it clicks.
class NewCaseFormTest : public test::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The form fills in today's date when it is shown, so the date has to be fixed before
        // that.
        platform::SetTodayOverride(QStringLiteral("15.12.2024"));
        display_ = &Install<FakeRatingDisplay>(PresentationForm);
        display_->onShow = AnswerEveryItem;
        form_ = &Install(NewCaseForm);
    }
    void TearDown() override {
        // The form is hidden while it still exists, before the base class clears up. The date is
        // released last, so the fixed day does not reach other tests.
        form_->hide();
        GuiTest::TearDown();
        platform::SetTodayOverride(std::nullopt);
    }

    // The layout is settled only once the pending events have been handled; without that, sizes
    // and positions read afterwards could be old ones.
    void Show() {
        form_->show();
        QCoreApplication::processEvents();
    }
    // Finds a widget by its object name, so these strings must match the names set in the form. A
    // name that no longer exists is reported as a failure along with the name.
    template <typename T> T* Get(const char* name) const {
        T* w = form_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    ListGrid* Scales() const { return Get<ListGrid>("SkalenGrid"); }
    ListGrid* Concepts() const { return Get<ListGrid>("begriffGrid"); }
    QLineEdit* Edit(const char* name) const { return Get<QLineEdit>(name); }
    // Everything the click sets off, such as the rating display or a message, has run by the time
    // this returns, so the tests can check the results straight away.
    void Click(const char* name) const { QTest::mouseClick(Get<QToolButton>(name), Qt::LeftButton); }
    // Empties the text of the row at `row` and every row below it.
    static void CutFrom(ListGrid* grid, int row) {
        for (int r = row; r < grid->rowCount(); ++r) {
            grid->SetText(r, QString());
        }
    }

    // Both point to the installed objects; nothing in this fixture deletes them.
    FakeRatingDisplay* display_ = nullptr;
    TNewCaseForm* form_ = nullptr;
};

// What matters of the layout: every caption, whole and on the screen; the bars across the window and
// the two lists below them, nothing covering anything else; every row of both lists in view.
TEST_F(NewCaseFormTest, ComponentsHaveTheirCaptionsOnTheScreenAndTheListsTheirRows) {
    Show();
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("SD - Neuer Fall"));
    EXPECT_TRUE(form_->windowState() & Qt::WindowMaximized);
    // The offscreen screen is smaller than the one asked for; lay the window out at full HD.
    form_->setWindowState(Qt::WindowNoState);
    form_->setGeometry(0, 0, 1920, 1080);
    QCoreApplication::processEvents();
    EXPECT_EQ(form_->palette().color(QPalette::Window), QColor(128, 128, 128));
    const QRect screen(0, 0, 1920, 1080);
    // Widgets in different panels have coordinates of their own. Mapping them to the form, which
    // stands at 0,0, makes them comparable with one another and with the screen.
    const auto onScreen = [this](const QWidget* w) { return QRect(w->mapTo(form_, QPoint(0, 0)), w->size()); };

    // The bars span the window one below the other; the lists stand below them at its two sides.
    const QRect top = Get<QWidget>("Panel4")->geometry();
    const QRect data = Get<QWidget>("Panel1")->geometry();
    const QRect scales = Get<QWidget>("Panel2")->geometry();
    const QRect concepts = Get<QWidget>("Panel3")->geometry();
    EXPECT_EQ(top.topLeft(), QPoint(0, 0));
    EXPECT_EQ(top.width(), 1920);
    // QRect::bottom() is the last row of pixels inside the rectangle, so the next panel starts at
    // bottom() + 1. For the same reason a window of 1920 by 1080 ends at 1919 and 1079.
    EXPECT_EQ(data.top(), top.bottom() + 1);
    EXPECT_EQ(data.width(), 1920);
    for (const QRect& list : {scales, concepts}) {
        EXPECT_EQ(list.top(), data.bottom() + 1);
        EXPECT_EQ(list.bottom(), 1079);
    }
    EXPECT_EQ(scales.left(), 0);
    EXPECT_EQ(concepts.right(), 1919);
    EXPECT_LT(scales.right(), concepts.left());

    struct Caption {
        const char* name;
        const char* text;
    };
    const Caption buttons[] = {
        {"PresentButton", "Starten"},
        {"SpeedButton1", "Info"},
        {"NeuFallAbbrechen", "Abbrechen"},
        {"skaLadenSB", "Skalen laden"},
        {"skaSpeichernSB", "Skalen speichern"},
        {"loadBegButton", "Begriffe laden"},
        {"saveBegButton", "Begriffe speichern"},
    };
    const Caption labels[] = {{"Label1", "Name"},
                              {"Gebdat", "Geburtsdatum"},
                              {"Label5", "Tesdatum"},
                              {"Label2", "Skalen"},
                              {"Label3", "Begriffe"}};
    // Collects the buttons, labels, fields and lists as they are checked, for the comparison of
    // their places at the end.
    std::vector<const QWidget*> placed;
    for (const Caption& b : buttons) {
        SCOPED_TRACE(b.name);
        const QToolButton* button = Get<QToolButton>(b.name);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
        // A button that takes no focus leaves the cursor in the field where the person was typing.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        // sizeHint() is the width the whole caption needs in the current font.
        EXPECT_LE(button->sizeHint().width(), button->width()) << "the caption is cut";
        placed.push_back(button);
    }
    EXPECT_EQ(Get<QToolButton>("PresentButton")->font().pointSize(), 12);
    for (const Caption& l : labels) {
        SCOPED_TRACE(l.name);
        const QLabel* label = Get<QLabel>(l.name);
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
        EXPECT_LE(label->sizeHint().width(), label->width()) << "the caption is cut";
        placed.push_back(label);
    }
    const std::pair<const char*, int> edits[] = {{"NameEdit", 40}, {"gebdatEdit", 10}, {"TestdatEdit", 10}};
    for (const auto& [name, limit] : edits) {
        SCOPED_TRACE(name);
        QLineEdit* edit = Edit(name);
        EXPECT_FALSE(edit->hasFrame());
        EXPECT_TRUE(edit->font().bold());
        edit->clear();
        // Fifty characters exceed each of the limits, so what remains in the field is the limit
        // itself.
        QTest::keyClicks(edit, QString(50, QLatin1Char('x')));
        EXPECT_EQ(edit->text().size(), limit);
        // A date of ten characters is shown whole.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")));
        placed.push_back(edit);
    }
    EXPECT_EQ(Edit("NameEdit")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    for (ListGrid* grid : {Scales(), Concepts()}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(grid->rowCount(), 30);
        EXPECT_EQ(grid->columnWidth(0), 300);
        EXPECT_TRUE(grid->font().bold());
        // The whole list is in view on a 1080-line screen, its last row too.
        EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
        // The rectangle is relative to the viewport: a negative top would mean scrolled out above,
        // and a bottom beyond its height cut off below.
        const QRect last = grid->visualItemRect(grid->item(29, 0));
        EXPECT_GE(last.top(), 0);
        EXPECT_LT(last.bottom(), grid->viewport()->height());
        placed.push_back(grid);
    }
    // Thirty rows make 600 pixels for the scales and 720 for the concepts, which have to fit below
    // the two bars.
    EXPECT_EQ(Scales()->rowHeight(0), 20);
    EXPECT_EQ(Concepts()->rowHeight(0), 24);

    // Everything lies on the screen and inside its panel, and nothing covers anything else.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const QWidget* w = placed[i];
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(screen.contains(onScreen(w)));
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()));
        // Starting at i + 1 compares each pair once: 17 widgets make 136 pairs.
        for (std::size_t k = i + 1; k < placed.size(); ++k) {
            EXPECT_FALSE(onScreen(w).intersects(onScreen(placed[k]))) << placed[k]->objectName().toStdString();
        }
    }
}

// On 600 lines the thirty scale rows alone would fill the whole window, so below the bars both
// lists have to scroll.
TEST_F(NewCaseFormTest, OnASmallScreenEveryRowCanBeScrolledIntoView) {
    Show();
    form_->setWindowState(Qt::WindowNoState);
    form_->setGeometry(0, 0, 1024, 600);
    QCoreApplication::processEvents();
    for (ListGrid* grid : {Scales(), Concepts()}) {
        // If the grid reached beyond its panel, scrolling to the end would still leave the last
        // row hidden behind the edge.
        EXPECT_LE(grid->geometry().bottom(), grid->parentWidget()->height() - 1);
        grid->scrollToBottom();
        const QRect last = grid->visualItemRect(grid->item(29, 0));
        EXPECT_GE(last.top(), 0) << grid->objectName().toStdString();
        EXPECT_LT(last.bottom(), grid->viewport()->height()) << grid->objectName().toStdString();
    }
}

TEST_F(NewCaseFormTest, TheWheelScrollsBothListsByWholeRowsOverTheirNumbersToo) {
    Show();
    form_->setWindowState(Qt::WindowNoState);
    form_->setGeometry(0, 0, 1024, 600);
    QCoreApplication::processEvents();
    for (ListGrid* grid : {Scales(), Concepts()}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        test::ExpectWheelScrollsOverEveryPart(grid);
        test::ExpectWholeCellsAtTheEnd(grid);
        // The number column goes along with the texts.
        EXPECT_EQ(grid->verticalHeader()->logicalIndexAt(1), grid->rowAt(1));
    }
}

TEST_F(NewCaseFormTest, ShowingPutsTheDefaultsIn) {
    // Row 14 is the first one below the 13 defaults. The old entry there must survive, since
    // showing writes only the defaults and does not clear what follows.
    CaseData->ConceptNames[14] = "ALT";
    Show();
    for (ListGrid* grid : {Scales(), Concepts()}) {
        // Rows count from 0 and their numbers from 1, with two digits: row 8 is "09." and row 9 is
        // "10.".
        EXPECT_EQ(grid->NumberText(0), QStringLiteral("01."));
        EXPECT_EQ(grid->NumberText(8), QStringLiteral("09."));
        EXPECT_EQ(grid->NumberText(9), QStringLiteral("10."));
        EXPECT_EQ(grid->NumberText(29), QStringLiteral("30."));
    }
    QStringList scales = TNewCaseForm::DefaultScales();
    QStringList concepts = TNewCaseForm::DefaultConcepts();
    ASSERT_EQ(scales.size(), 13);
    ASSERT_EQ(concepts.size(), 13);
    EXPECT_EQ(scales[0], QStringLiteral("SCHÖN-HÄSSLICH"));
    EXPECT_EQ(scales[12], QStringLiteral("FREUNDLICH-FEINDLICH"));
    EXPECT_EQ(concepts[5], QStringLiteral("EIN BÖSEWICHT"));
    EXPECT_EQ(concepts[9], QStringLiteral("WIE ICH SEIN MÖCHTE"));
    // Texts() returns all thirty rows, the empty ones too, so the expected lists are filled up to
    // that length. One loop serves both because they are equally long, as asserted above.
    while (scales.size() < 30) {
        scales << QString();
        concepts << QString();
    }
    EXPECT_EQ(Scales()->Texts(), scales);
    EXPECT_EQ(Concepts()->Texts(), concepts);
    EXPECT_EQ(Edit("TestdatEdit")->text(), QStringLiteral("15.12.2024"));
    // The two fields start with a single blank and not empty.
    EXPECT_EQ(Edit("NameEdit")->text(), QStringLiteral(" "));
    EXPECT_EQ(Edit("gebdatEdit")->text(), QStringLiteral(" "));
    // Showing writes the default counts and concepts into the case, and nothing else of the lists.
    EXPECT_EQ(CaseData->ScaleCount, 13);
    EXPECT_EQ(CaseData->ConceptCount, 13);
    EXPECT_EQ(ToQ(CaseData->ConceptNames[1]), QStringLiteral("MUTTER"));
    EXPECT_EQ(ToQ(CaseData->ConceptNames[13]), QStringLiteral("ZUKUNFT"));
    EXPECT_EQ(CaseData->ConceptNames[14], "ALT");
    EXPECT_TRUE(CaseData->ScaleNames[1].empty());
}

// Typing into this field stops at ten characters, but the date of the system may be longer. These
// twelve characters must be put in without being cut.
TEST_F(NewCaseFormTest, ALongSystemDateIsShownWhole) {
    platform::SetTodayOverride(QStringLiteral("15. 12. 2024"));
    Show();
    EXPECT_EQ(Edit("TestdatEdit")->text(), QStringLiteral("15. 12. 2024"));
}

// Disturbs whatever a user can change, from fields, texts and an entry below the defaults to the
// order and height of rows, and expects none of it at the next showing.
TEST_F(NewCaseFormTest, ASecondShowingStartsFromTheDefaultsAgain) {
    Show();
    Edit("NameEdit")->setText(QStringLiteral("Anna"));
    Edit("gebdatEdit")->setText(QStringLiteral("1.2.1990"));
    Edit("TestdatEdit")->setText(QStringLiteral("gestern"));
    Scales()->SetText(0, QStringLiteral("GUT-BÖSE"));
    Scales()->SetText(20, QStringLiteral("EXTRA"));
    Concepts()->verticalHeader()->moveSection(4, 0);
    Concepts()->verticalHeader()->resizeSection(2, 60);
    Concepts()->SetText(12, QString());
    Click("NeuFallAbbrechen");
    ASSERT_FALSE(form_->isVisible());
    // A wrong count shows that the second showing writes it again instead of relying on the first.
    CaseData->ConceptCount = 4;

    Show();
    EXPECT_EQ(Edit("NameEdit")->text(), QStringLiteral(" "));
    EXPECT_EQ(Edit("gebdatEdit")->text(), QStringLiteral(" "));
    EXPECT_EQ(Edit("TestdatEdit")->text(), QStringLiteral("15.12.2024"));
    EXPECT_EQ(Scales()->FilledTexts(), TNewCaseForm::DefaultScales());
    EXPECT_EQ(Concepts()->FilledTexts(), TNewCaseForm::DefaultConcepts());
    for (int row = 0; row < 30; ++row) {
        EXPECT_EQ(Concepts()->NumberText(row), ListGrid::RowNumber(row + 1));
        // NumberText() goes by the position on the screen, but rowHeight() by the logical row, so
        // the position has to be translated first.
        EXPECT_EQ(Concepts()->rowHeight(Concepts()->verticalHeader()->logicalIndex(row)), 24);
    }
    EXPECT_EQ(CaseData->ConceptCount, 13);
}

TEST_F(NewCaseFormTest, StartingWithTheDefaultsTakesTheFormIntoTheCase) {
    // An old name just behind the new list must be gone after the start, unlike at a mere showing,
    // where the rest of a list is left alone.
    CaseData->ScaleNames[14] = "ALT";
    Show();
    // The fields are taken over as typed: the blanks around the name stay, and a test date that is
    // no date is accepted.
    Edit("NameEdit")->setText(QStringLiteral(" Anna Muster "));
    Edit("gebdatEdit")->setText(QStringLiteral("3.4.1990"));
    Edit("TestdatEdit")->setText(QStringLiteral("heute"));
    // This replaces the usual answering, so it has to call AnswerEveryItem() itself; otherwise the
    // procedure would count as broken off.
    display_->onShow = [this] {
        // The record is complete before the rating display starts, and the form has said nothing yet.
        EXPECT_EQ(CaseData->ScaleCount, 13);
        EXPECT_TRUE(responder.messages.isEmpty());
        AnswerEveryItem();
    };
    Click("PresentButton");

    EXPECT_EQ(display_->shown, 1);
    EXPECT_EQ(CaseData->Name, " Anna Muster ");
    EXPECT_EQ(CaseData->BirthDate, "3.4.1990");
    EXPECT_EQ(CaseData->TestDate, "heute");
    EXPECT_EQ(CaseData->ScaleCount, 13);
    EXPECT_EQ(CaseData->ConceptCount, 13);
    EXPECT_EQ(ToQ(CaseData->ScaleNames[1]), QStringLiteral("SCHÖN-HÄSSLICH"));
    EXPECT_EQ(ToQ(CaseData->ScaleNames[13]), QStringLiteral("FREUNDLICH-FEINDLICH"));
    EXPECT_EQ(ToQ(CaseData->ConceptNames[13]), QStringLiteral("ZUKUNFT"));
    EXPECT_TRUE(CaseData->ScaleNames[14].empty());

    ASSERT_EQ(responder.messages.size(), 1);
    const platform::MessageRequest& closing = responder.messages[0];
    EXPECT_EQ(closing.type, MessageType::Confirmation);
    EXPECT_EQ(closing.text, QStringLiteral("Sie haben das Semantische Differential beendet."));
    EXPECT_EQ(closing.buttons, platform::ButtonsOk);
    EXPECT_EQ(closing.placement.kind, platform::Placement::ScreenCentre);
    EXPECT_FALSE(form_->isVisible());
}

// A list ends at its first empty row, whatever stands below. A row with a blank is not empty.
TEST_F(NewCaseFormTest, AListIsReadDownToItsFirstEmptyRow) {
    struct Case {
        const char* what;
        std::function<void(ListGrid*)> edit;
        int count;
    };
    // The defaults fill rows 1 to 13. Clearing row 5 leaves four entries; a blank in row 14
    // extends the list to 14; with row 4 cleared, the entry in row 20 is out of reach and three
    // remain.
    const QList<Case> cases = {
        {"row 5 cleared", [](ListGrid* g) { g->SetText(4, QString()); }, 4},
        {"all 30 rows filled",
         [](ListGrid* g) {
             for (int r = 0; r < 30; ++r) {
                 g->SetText(r, QStringLiteral("POL%1-GEGENPOL").arg(r + 1));
             }
         },
         30},
        {"row 14 holding a blank", [](ListGrid* g) { g->SetText(13, QStringLiteral(" ")); }, 14},
        {"row 4 cleared, row 20 filled",
         [](ListGrid* g) {
             g->SetText(3, QString());
             g->SetText(19, QStringLiteral("X-Y"));
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before left a finished case behind; each round has to begin with one that has
        // not been started.
        CaseComplete = false;
        CaseData->CurConcept = 0;
        // Stands directly behind the list expected in this round, so the check at the end shows
        // that an older, longer list leaves nothing behind.
        CaseData->ScaleNames[c.count + 1] = "ALT";
        Show();
        c.edit(Scales());
        c.edit(Concepts());
        // Noted before the click, as the form closes on it. The lists count from 0 and the case
        // from 1, hence k - 1 below.
        const QStringList scales = Scales()->Texts();
        const QStringList concepts = Concepts()->Texts();
        Click("PresentButton");
        EXPECT_EQ(CaseData->ScaleCount, c.count);
        EXPECT_EQ(CaseData->ConceptCount, c.count);
        for (int k = 1; k <= c.count; ++k) {
            EXPECT_EQ(ToQ(CaseData->ScaleNames[k]), scales[k - 1]);
            EXPECT_EQ(ToQ(CaseData->ConceptNames[k]), concepts[k - 1]);
        }
        EXPECT_TRUE(CaseData->ScaleNames[c.count + 1].empty());
    }
}

TEST_F(NewCaseFormTest, TypingABlankIntoARowMakesItAnEntry) {
    Show();
    // The key presses have to reach the grid and open its editor, which takes an active window and
    // the focus.
    form_->activateWindow();
    ListGrid* grid = Scales();
    grid->setFocus();
    // Row 13 is the first empty one below the defaults, so an entry here lengthens the list.
    grid->setCurrentCell(13, 0);
    QTest::keyClick(grid, Qt::Key_Space);
    // Qt places the editor of a cell inside the grid's viewport, so it is looked for there.
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral(" "));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the grid takes the edit over once the editor has seen the key
    EXPECT_EQ(grid->Text(13), QStringLiteral(" "));
    // Delete empties the selected cell: the list now ends above it.
    grid->setCurrentCell(4, 0);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(grid->Text(4).isEmpty());
    Click("PresentButton");
    // Rows 0 to 3 are left. The blank entered in row 13 does not count any more because it lies
    // below the gap.
    EXPECT_EQ(CaseData->ScaleCount, 4);
}

TEST_F(NewCaseFormTest, AConceptRowDraggedByItsNumberMovesWithItsNumber) {
    Show();
    ListGrid* grid = Concepts();
    QHeaderView* numbers = grid->verticalHeader();
    // Gives the middle of the number cell at a position on the screen. At 24 pixels a row,
    // position 2 starts at 48 and has its middle at 60.
    const auto centreOf = [numbers](int row) {
        return QPoint(numbers->width() / 2, numbers->sectionViewportPosition(numbers->logicalIndex(row)) +
                                                numbers->sectionSize(numbers->logicalIndex(row)) / 2);
    };
    // Letting go at height 3, inside the first row, puts the third row on top and moves the first
    // two down: 03, 01, 02.
    Drag(numbers->viewport(), centreOf(2), QPoint(numbers->width() / 2, 3));
    EXPECT_EQ(grid->NumberText(0), QStringLiteral("03."));
    EXPECT_EQ(grid->NumberText(1), QStringLiteral("01."));
    EXPECT_EQ(grid->Text(0), QStringLiteral("ICH SELBST"));

    // Row heights can be changed at the number cells of the concept grid, not of the scale grid.
    const int boundary = numbers->sectionViewportPosition(numbers->logicalIndex(1)) - 1;
    // The last pixel of the upper row is where the header lets its height be dragged. Sixteen
    // pixels further down turn 24 into 40.
    Drag(numbers->viewport(), QPoint(15, boundary), QPoint(15, boundary + 16));
    EXPECT_EQ(grid->rowHeight(numbers->logicalIndex(0)), 40);
    QHeaderView* scaleNumbers = Scales()->verticalHeader();
    // The same two gestures on the scale list, whose rows are 20 pixels high: at 19 the height of
    // the first row would change, and from 50 to 5 the third row would move to the top. Neither
    // may happen.
    Drag(scaleNumbers->viewport(), QPoint(15, 19), QPoint(15, 35));
    Drag(scaleNumbers->viewport(), QPoint(15, 50), QPoint(15, 5));
    EXPECT_EQ(Scales()->rowHeight(0), 20);
    EXPECT_EQ(Scales()->NumberText(0), QStringLiteral("01."));

    Click("PresentButton");
    // The case takes the concepts in the order shown, not in the order in which the grid holds
    // them.
    EXPECT_EQ(ToQ(CaseData->ConceptNames[1]), QStringLiteral("ICH SELBST"));
    EXPECT_EQ(ToQ(CaseData->ConceptNames[2]), QStringLiteral("MUTTER"));
    EXPECT_EQ(ToQ(CaseData->ConceptNames[3]), QStringLiteral("VATER"));
    EXPECT_EQ(ToQ(CaseData->ConceptNames[4]), QStringLiteral("MEINE FAMILIE"));
    EXPECT_EQ(CaseData->ConceptCount, 13);
}

TEST_F(NewCaseFormTest, AnInterruptedProcedureIsReportedAsBrokenOff) {
    Show();
    // Stops at concept 2 and leaves CaseComplete alone, as when a participant gives up. The form
    // still closes, but with the other closing message.
    display_->onShow = [] {
        CaseData->CurConcept = 2;
        CaseData->CurScale = 1;
    };
    Click("PresentButton");
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, MessageType::Confirmation);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Sie haben das Semantische Differential abgebrochen."));
    EXPECT_EQ(responder.messages[0].placement.kind, platform::Placement::ScreenCentre);
    EXPECT_FALSE(CaseComplete);
    EXPECT_FALSE(form_->isVisible());
}

TEST_F(NewCaseFormTest, CancellingTakesNothingIntoTheCase) {
    CaseData->Name = "VORHER";
    Show();
    Edit("NameEdit")->setText(QStringLiteral("Neu"));
    Scales()->SetText(0, QStringLiteral("NEU-ALT"));
    Click("NeuFallAbbrechen");
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->result(), QDialog::Rejected);
    EXPECT_EQ(display_->shown, 0);
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_FALSE(CaseComplete);
    EXPECT_EQ(CaseData->Name, "VORHER");
    EXPECT_TRUE(CaseData->ScaleNames[1].empty());
    // The counts come from showing the form and not from the cancelled entries.
    EXPECT_EQ(CaseData->ScaleCount, 13);
    EXPECT_EQ(CaseData->ConceptCount, 13);
}

// An analysis needs at least three scales and two concepts. A refused start must leave both the
// case and the entries in the open form as they were.
TEST_F(NewCaseFormTest, ListsTooShortToAnalyseAreRefused) {
    struct Case {
        const char* what;
        int scaleRows; // rows kept from the top
        int conceptRows;
        QStringList says;
        QStringList saysNot;
    };
    // The message may name only the list that is too short. "Begriff" also covers its plural, but
    // "Skala" is not contained in "Skalen", so the second case lists two texts. The wording must
    // fit the number too: none, one or several.
    const QList<Case> cases = {
        {"two scales", 2, 13, {"nur 2 Skalen", "mindestens 3 Skalen"}, {"Begriff"}},
        {"one concept", 13, 1, {"nur 1 Begriff", "mindestens 2 Begriffe"}, {"Skala", "Skalen eingetragen"}},
        {"both empty", 0, 0, {"keine Skala", "kein Begriff", "mindestens 3 Skalen", "mindestens 2 Begriffe"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        responder.messages.clear();
        // Old values in the case, so that a refusal which had already copied part of the form
        // would be noticed.
        CaseData->Name = "VORHER";
        CaseData->ScaleNames[1] = "ALT";
        Show();
        Edit("NameEdit")->setText(QStringLiteral("Neu"));
        CutFrom(Scales(), c.scaleRows);
        CutFrom(Concepts(), c.conceptRows);
        Click("PresentButton");
        EXPECT_EQ(display_->shown, 0);
        EXPECT_TRUE(form_->isVisible());
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages[0].type, MessageType::Warning);
        for (const QString& part : c.says) {
            EXPECT_TRUE(responder.messages[0].text.contains(part)) << responder.messages[0].text.toStdString();
        }
        for (const QString& part : c.saysNot) {
            EXPECT_FALSE(responder.messages[0].text.contains(part)) << responder.messages[0].text.toStdString();
        }
        EXPECT_EQ(CaseData->Name, "VORHER");
        EXPECT_EQ(CaseData->ScaleNames[1], "ALT");
        EXPECT_EQ(Edit("NameEdit")->text(), QStringLiteral("Neu"));
        // After a refusal the form is still open; it has to be hidden for the next showing to
        // bring the defaults back.
        form_->hide();
    }
    // The smallest lists that can be analysed are accepted.
    Show();
    CutFrom(Scales(), 3);
    CutFrom(Concepts(), 2);
    Click("PresentButton");
    EXPECT_EQ(display_->shown, 1);
    EXPECT_EQ(CaseData->ScaleCount, 3);
    EXPECT_EQ(CaseData->ConceptCount, 2);
}

TEST_F(NewCaseFormTest, InfoExplainsTheScalesAndKeepsWhatWasTyped) {
    Show();
    QLineEdit* name = Edit("NameEdit");
    // The field starts with a blank, which would otherwise stand in front of the typed text.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("Anna"));
    Edit("gebdatEdit")->setText(QStringLiteral("3.4.1990"));
    Click("SpeedButton1");
    // Closing a real box makes the form active again.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form_, &activate);

    ASSERT_EQ(responder.messages.size(), 1);
    const platform::MessageRequest& info = responder.messages[0];
    EXPECT_EQ(info.type, MessageType::Information);
    EXPECT_EQ(info.buttons, platform::ButtonsOk);
    EXPECT_TRUE(info.text.contains(QStringLiteral("ETWAS-GEGENTEIL")));
    EXPECT_TRUE(info.text.contains(QStringLiteral("„-“")));
    EXPECT_TRUE(info.text.contains(SupportAddress()));
    // If the form filled in its defaults whenever it became active and not only when shown, the
    // typed text would be lost here.
    EXPECT_EQ(name->text(), QStringLiteral("Anna"));
    EXPECT_EQ(Edit("gebdatEdit")->text(), QStringLiteral("3.4.1990"));
}

TEST_F(NewCaseFormTest, ListButtonsLoadAndSaveListFiles) {
    QTemporaryDir dir;
    const QString scalesFile = dir.filePath(QStringLiteral("eigene.SKA"));
    {
        QFile f(scalesFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The empty line is skipped when loading, so the three entries fill rows 0 to 2 without a
        // gap. A hex escape takes in as many hex digits as follow; here it ends because N and S
        // are none.
        f.write("GROSS-KLEIN\r\n\r\nHEISS-KALT\r\nSCH\xD6N-H\xC4SSLICH\r\n"); // Windows-1252
    }
    Show();
    // The responder answers a file dialog with a path put in here beforehand. With no path
    // waiting, the dialog counts as cancelled, which the end of this test uses.
    responder.paths.push_back(scalesFile);
    Click("skaLadenSB");
    ASSERT_EQ(responder.files.size(), 1);
    EXPECT_FALSE(responder.files[0].save);
    EXPECT_EQ(responder.files[0].filter, QStringLiteral("SD - Skalen (*.SKA)|*.SKA"));
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_EQ(Scales()->FilledTexts(), QStringList({"GROSS-KLEIN", "HEISS-KALT", QStringLiteral("SCHÖN-HÄSSLICH")}));
    EXPECT_TRUE(Scales()->Text(3).isEmpty()); // the loaded list replaced the defaults

    // The concept list, saved with a row moved and without a suffix, comes back in the order shown.
    Concepts()->verticalHeader()->moveSection(2, 0);
    const QString conceptsFile = dir.filePath(QStringLiteral("begriffe"));
    responder.paths.push_back(conceptsFile);
    Click("saveBegButton");
    EXPECT_EQ(responder.files.last().filter, QStringLiteral("SD - Begriffe (*.BEG)|*.BEG"));
    EXPECT_TRUE(responder.files.last().save);
    // The form added the suffix, as the chosen name had none.
    ASSERT_TRUE(QFile::exists(conceptsFile + QStringLiteral(".BEG")));
    const QStringList shown = Concepts()->FilledTexts();
    // Overwrites the list so that loading has to bring back the entries and their order, and not
    // merely leave them standing.
    Concepts()->SetTexts({QStringLiteral("ANDERS")});
    responder.paths.push_back(conceptsFile + QStringLiteral(".BEG"));
    Click("loadBegButton");
    EXPECT_EQ(responder.files.last().filter, QStringLiteral("SD - Begriffe (*.BEG)|*.BEG"));
    EXPECT_EQ(Concepts()->FilledTexts(), shown);
    EXPECT_EQ(shown.first(), QStringLiteral("ICH SELBST"));

    // A cancelled dialog changes nothing and says nothing.
    Click("skaSpeichernSB");
    Click("skaLadenSB");
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_EQ(Scales()->FilledTexts().size(), 3);
}

// A list file holds what Starten would take: the rows down to the first empty one. Rows below it are
// left out, said so, and stay in the grid.
TEST_F(NewCaseFormTest, ASavedListHoldsWhatStartenWouldUse) {
    struct Case {
        const char* what;
        const char* button;
        bool scales;
        std::vector<int> emptied; // rows (0-based) emptied in the defaults
        int saved;                // entries in the file; -1: no file chosen at all
        const char* said;         // the start of the message, empty: none
    };
    // With 13 defaults and row 4 empty, three entries are saved and 13 - 4 = 9 stand below the
    // gap. With row 12 empty, eleven are saved and only row 13 is left over, so the message uses
    // the singular. With row 1 empty there is nothing to save and no dialog opens.
    const Case cases[] = {
        {"no gap", "skaSpeichernSB", true, {}, 13, ""},
        {"row 4 empty",
         "skaSpeichernSB",
         true,
         {3},
         3,
         "In „liste.SKA“ ist die Skalenliste bis Zeile 3 gespeichert, so wie Starten sie verwendet.\n"
         "Die 9 Einträge unter der leeren Zeile 4 wurden nicht gespeichert, denn Starten liest jede Liste nur bis "
         "zur ersten leeren Zeile; sie bleiben in der Liste."},
        {"one entry below",
         "saveBegButton",
         false,
         {11},
         11,
         "In „liste.BEG“ ist die Begriffsliste bis Zeile 11 gespeichert, so wie Starten sie verwendet.\n"
         "Der Eintrag unter der leeren Zeile 12 wurde nicht gespeichert"},
        {"row 1 empty",
         "skaSpeichernSB",
         true,
         {0},
         -1,
         "Zeile 1 der Skalenliste ist leer, und Starten liest jede Liste nur bis zur ersten leeren Zeile; es gibt "
         "also nichts zu speichern."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaseData->CurConcept = 0; // a new case each time
        CaseComplete = false;
        Show();
        ListGrid* grid = c.scales ? Scales() : Concepts();
        for (int row : c.emptied) {
            grid->SetText(row, QString());
        }
        const QStringList before = grid->Texts();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("liste"));
        // The start at the end of the round before left its closing message here, which would
        // upset the count.
        responder.messages.clear();
        responder.files.clear();
        responder.paths = {file};
        Click(c.button);

        EXPECT_EQ(grid->Texts(), before) << "the grid keeps every row";
        if (*c.said == '\0') {
            EXPECT_TRUE(responder.messages.isEmpty()) << responder.Texts().join("|").toStdString();
        } else {
            ASSERT_EQ(responder.messages.size(), 1);
            EXPECT_EQ(responder.messages[0].type, MessageType::Information);
            EXPECT_TRUE(responder.messages[0].text.startsWith(QString::fromUtf8(c.said)))
                << responder.messages[0].text.toStdString();
        }
        if (c.saved < 0) {
            EXPECT_TRUE(responder.files.isEmpty());
            // Without a file there is nothing to load or to compare with a start.
            continue;
        }
        io::ListEntries loaded;
        ASSERT_FALSE(io::LoadList(file + (c.scales ? ".SKA" : ".BEG"), loaded));
        // The file must hold the rows above the gap and no others; LoadList's result tests false
        // when loading worked.
        EXPECT_EQ(loaded.entries, before.mid(0, c.saved));

        // Starten takes exactly what was saved.
        Click("PresentButton");
        EXPECT_EQ(c.scales ? CaseData->ScaleCount : CaseData->ConceptCount, c.saved);
        form_->hide();
    }
}

TEST_F(NewCaseFormTest, LongAndUnreadableListFilesAreReported) {
    QTemporaryDir dir;
    const QString longFile = dir.filePath(QStringLiteral("lang.BEG"));
    {
        QFile f(longFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three entries more than the grid has rows: the first thirty are taken, and the message
        // names both the total and the number left out.
        for (int i = 1; i <= 33; ++i) {
            f.write("BEGRIFF " + QByteArray::number(i) + "\n");
        }
    }
    Show();
    responder.paths.push_back(longFile);
    Click("loadBegButton");
    EXPECT_EQ(Concepts()->Text(0), QStringLiteral("BEGRIFF 1"));
    EXPECT_EQ(Concepts()->Text(29), QStringLiteral("BEGRIFF 30"));
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, MessageType::Information);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("„lang.BEG“ enthält 33 Einträge")));
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("3 Einträge wurden weggelassen")));

    // A file that cannot be read must leave the list as it is. The messages are not cleared in
    // this test, so their count rises by one with each step.
    const QStringList before = Scales()->Texts();
    const QString missing = dir.filePath(QStringLiteral("fehlt.SKA"));
    responder.paths.push_back(missing);
    Click("skaLadenSB");
    ASSERT_EQ(responder.messages.size(), 2);
    EXPECT_EQ(responder.messages[1].type, MessageType::Warning);
    EXPECT_TRUE(responder.messages[1].text.contains(QDir::toNativeSeparators(missing)));
    EXPECT_TRUE(responder.messages[1].text.contains(QStringLiteral("Skalenliste bleibt")));
    EXPECT_EQ(Scales()->Texts(), before);

    // Saving where no file can be written says so; saving an empty list is not offered.
    responder.paths.push_back(dir.filePath(QStringLiteral("gibt/es/nicht.SKA")));
    Click("skaSpeichernSB");
    ASSERT_EQ(responder.messages.size(), 3);
    EXPECT_EQ(responder.messages[2].type, MessageType::Warning);
    EXPECT_TRUE(responder.messages[2].text.contains(QStringLiteral("nicht gespeichert")));
    CutFrom(Scales(), 0);
    // The number of dialogs must stay the same: an empty list is refused before a file name is
    // asked for.
    const qsizetype dialogs = responder.files.size();
    Click("skaSpeichernSB");
    EXPECT_EQ(responder.files.size(), dialogs);
    ASSERT_EQ(responder.messages.size(), 4);
    EXPECT_TRUE(responder.messages[3].text.contains(QStringLiteral("Skalenliste ist leer")));
}

// ShowCase() shows a begun case with its own lists and locks it against changes; starting then
// goes on from the item reached.
TEST_F(NewCaseFormTest, ACaseUnderWayIsShownAndContinuedAsItStands) {
    CaseData->Name = "Anna";
    CaseData->BirthDate = "3.4.1990";
    CaseData->TestDate = "1.12.2024";
    // Two more scales than a new case has rows, so the grid has to grow to show them all.
    CaseData->ScaleCount = 32;
    for (int s = 1; s <= 32; ++s) {
        CaseData->ScaleNames[s] = "S" + std::to_string(s) + "-T";
    }
    CaseData->ConceptCount = 2;
    CaseData->ConceptNames[1] = "MUTTER";
    CaseData->ConceptNames[2] = "VATER";
    CaseData->CurConcept = 2;
    CaseData->CurScale = 5;
    display_->onShow = [] {
        // The start must not set the position back to the first item.
        EXPECT_EQ(CaseData->CurConcept, 2);
        AnswerEveryItem();
    };
    // ShowCase() returns only once the form is closed, so the checks are queued beforehand and run
    // while it is open.
    QTimer::singleShot(0, form_, [this] {
        EXPECT_EQ(Edit("NameEdit")->text(), QStringLiteral("Anna"));
        EXPECT_EQ(Edit("TestdatEdit")->text(), QStringLiteral("1.12.2024"));
        EXPECT_TRUE(Edit("NameEdit")->isReadOnly());
        EXPECT_EQ(Scales()->rowCount(), 32);
        EXPECT_EQ(Scales()->NumberText(31), QStringLiteral("32."));
        EXPECT_EQ(Scales()->Text(31), QStringLiteral("S32-T"));
        EXPECT_EQ(Concepts()->FilledTexts(), QStringList({"MUTTER", "VATER"}));
        EXPECT_EQ(Scales()->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(Get<QToolButton>("skaLadenSB")->isEnabled());
        Click("PresentButton");
        // If the start did not close the form, this does; otherwise ShowCase() would not return
        // and the test would hang.
        if (form_->isVisible()) {
            form_->reject();
        }
    });
    form_->ShowCase();
    EXPECT_EQ(display_->shown, 1);
    EXPECT_TRUE(CaseComplete);
    EXPECT_EQ(CaseData->ScaleCount, 32);
    EXPECT_EQ(CaseData->ConceptCount, 2);
    EXPECT_EQ(CaseData->TestDate, "1.12.2024");
    EXPECT_EQ(responder.Texts(), QStringList{QStringLiteral("Sie haben das Semantische Differential beendet.")});

    // The next showing is an ordinary new case again.
    Show();
    EXPECT_EQ(Scales()->rowCount(), 30);
    EXPECT_FALSE(Edit("NameEdit")->isReadOnly());
    EXPECT_EQ(Scales()->FilledTexts(), TNewCaseForm::DefaultScales());
    EXPECT_TRUE(Get<QToolButton>("skaLadenSB")->isEnabled());
}

} // namespace
