// The answers table: its layout, and correcting answers: rejected, saved and re-analysed, or discarded.
#include "views/antwForm.h"

#include "GridTesting.h"
#include "GuiTest.h"
#include "TablesTestCase.h"
#include "case/Corrections.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

using namespace korva;
using cases::RecordCorrections;
using platform::MessageButton;
using platform::MessageType;

namespace {

class AnswersTable : public test::GuiTest {
protected:
    AnswersTable() : GuiTest(QSize(1280, 1024)) {}

    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(tables_test::LoadWorkedCase());
        form = &Install(antwForm);
        form->show();
        form->FormActivate();
        eig1 = Fanal::Eigenvalues[1];
        ratings = CaseData->Ratings;
    }
    void TearDown() override {
        GuiTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    // Concept and scale are 1-based, as in the case.
    void Type(int c, int s, const QString& text) { form->antwSGr->item(c - 1, s - 1)->setText(text); }

    TantwForm* form = nullptr;
    double eig1 = 0.0;
    RatingMatrix ratings{};
};

} // namespace

TEST_F(AnswersTable, OneRowPerConceptOneColumnPerScale) {
    QTableWidget* g = form->antwSGr;
    EXPECT_EQ(form->Button1->text(), "Schließen");
    EXPECT_EQ(form->Button2->text(), "Korrektur speichern");
    ASSERT_EQ(g->rowCount(), 4);
    ASSERT_EQ(g->columnCount(), 3);
    EXPECT_EQ(g->verticalHeaderItem(0)->text(), "MUTTER");
    EXPECT_EQ(g->verticalHeaderItem(3)->text(), "ARBEIT");
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "1. LUSTIG-\nTRAURIG");
    EXPECT_EQ(g->horizontalHeaderItem(2)->text(), "3. GESUND-\nKRANK");
    for (int c = 1; c <= 4; ++c) {
        for (int s = 1; s <= 3; ++s) {
            EXPECT_EQ(
                form->CellText(c, s),
                QString::number(test::WorkedRatings[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(s - 1)]));
        }
    }
    EXPECT_TRUE(g->horizontalHeader()->sectionsMovable());
    EXPECT_EQ(g->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_GE(g->columnWidth(0), 64);
    EXPECT_FALSE(form->HasUnsavedCorrections());
}

TEST_F(AnswersTable, FollowsTheCaseEachTimeItOpens) {
    form->hide();
    CaseData->ConceptCount = 2;
    CaseData->ScaleCount = 2;
    CaseData->Ratings[2][2] = 99;
    CaseData->ScaleNames[2] = "OHNE STRICH";
    form->show();
    EXPECT_EQ(form->antwSGr->rowCount(), 2);
    EXPECT_EQ(form->antwSGr->columnCount(), 2);
    EXPECT_EQ(form->CellText(2, 2), "99");
    EXPECT_EQ(form->antwSGr->horizontalHeaderItem(1)->text(), "2. OHNE STRICH");
}

TEST_F(AnswersTable, BadCellsAreRejectedAndNothingChanges) {
    int announcements = 0;
    QObject::connect(form, &TantwForm::correctionsSaved, [&] { ++announcements; });
    for (const QString bad : {"abc", "101", "-1", "12.5", "", " ", "1e2", "12,5"}) {
        SCOPED_TRACE(bad.toStdString());
        responder.messages.clear();
        Type(1, 1, "55"); // a good correction before the bad cell is not taken over either
        Type(2, 3, bad);
        form->Button2Click();
        ASSERT_EQ(responder.messages.size(), 1);
        const platform::MessageRequest& m = responder.messages[0];
        EXPECT_EQ(m.type, MessageType::Warning);
        EXPECT_TRUE(m.text.contains("\"VATER\"")) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains("Skala 3 \"GESUND-KRANK\"")) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains("ganze Zahl von 0 bis 100")) << m.text.toStdString();
        EXPECT_EQ(CaseData->Ratings, ratings);
        EXPECT_EQ(announcements, 0);
        EXPECT_EQ(Fanal::Eigenvalues[1], eig1);
        EXPECT_TRUE(ResultsReady);
        // What the examiner typed stays in the grid, even when the window is activated again.
        form->FormActivate();
        EXPECT_EQ(form->CellText(2, 3), bad);
        EXPECT_EQ(form->CellText(1, 1), "55");
        EXPECT_EQ(form->antwSGr->currentRow(), 1);
        EXPECT_EQ(form->antwSGr->currentColumn(), 2);
    }
}

TEST_F(AnswersTable, TheFirstBadCellIsNamed) {
    Type(3, 1, "x");
    Type(1, 2, "");
    form->Button2Click();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(
        responder.messages[0].text.startsWith("Bei Begriff \"MUTTER\", Skala 2 \"AKTIV-PASSIV\" fehlt der Wert."))
        << responder.messages[0].text.toStdString();
}

// Saved corrections are in the case when the window says so; saving and analysing them is the case
// flow's (its tests drive this window for it).
TEST_F(AnswersTable, CorrectionsAreTakenIntoTheCaseAndAnnounced) {
    CaseData->ResponseTimes[1][1] = 900;
    CaseData->ResponseTimes[3][2] = 700;
    CaseData->ResponseTimes[4][3] = 650;
    Type(1, 1, "0");
    Type(2, 2, "100");
    Type(4, 3, " 060 "); // the answer it was, typed again
    Type(3, 2, " 007 ");
    EXPECT_TRUE(form->HasUnsavedCorrections());
    RatingMatrix announced{};
    RatingMatrix replaced{};
    int announcements = 0;
    QObject::connect(form, &TantwForm::correctionsSaved, [&](const RatingMatrix& before) {
        ++announcements;
        announced = CaseData->Ratings;
        replaced = before;
        // As the case flow does; the window then marks what the case holds.
        RecordCorrections(*CaseData, before, QDateTime(QDate(2026, 12, 16), QTime(10, 15), QTimeZone(3600)));
    });
    form->Button2Click();
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(CaseData->Ratings[1][1], 0);
    EXPECT_EQ(CaseData->Ratings[2][2], 100);
    EXPECT_EQ(CaseData->Ratings[3][2], 7);
    EXPECT_EQ(CaseData->Ratings[4][3], 60);
    EXPECT_EQ(CaseData->Ratings[3][3], 50);
    EXPECT_EQ(announced, CaseData->Ratings);
    EXPECT_EQ(replaced, ratings);
    EXPECT_EQ(form->CellText(3, 2), "7");
    // A corrected answer loses its time, which belonged to the answer replaced; the others keep theirs.
    EXPECT_EQ(CaseData->ResponseTimes[1][1], std::nullopt);
    EXPECT_EQ(CaseData->ResponseTimes[3][2], std::nullopt);
    EXPECT_EQ(CaseData->ResponseTimes[4][3], 650);
    EXPECT_FALSE(form->HasUnsavedCorrections());

    // The corrected cells are marked, with the participant's answer and the change as their hint; an
    // answer typed again as it was is no correction.
    const QBrush tint = form->antwSGr->item(2, 1)->background();
    EXPECT_NE(tint, form->antwSGr->item(3, 2)->background());
    EXPECT_EQ(form->antwSGr->item(2, 1)->toolTip(),
              QStringLiteral("Korrigiert. Ursprüngliche Antwort: %1\nAm 16.12.2026 10:15 von %1 auf 7 geändert")
                  .arg(ratings[3][2]));
    EXPECT_TRUE(form->antwSGr->item(3, 2)->toolTip().isEmpty());
    // A further correction of the same cell adds to its hint; the table shows the same when it opens again.
    Type(3, 2, "8");
    form->Button2Click();
    form->close();
    form->show();
    EXPECT_TRUE(form->antwSGr->item(2, 1)->toolTip().endsWith("\nAm 16.12.2026 10:15 von 7 auf 8 geändert"))
        << form->antwSGr->item(2, 1)->toolTip().toStdString();
    EXPECT_EQ(form->antwSGr->item(2, 1)->background(), tint);
}

TEST_F(AnswersTable, MovedColumnsAreReadByTheirScale) {
    QHeaderView* h = form->antwSGr->horizontalHeader();
    h->moveSection(0, 2); // scale 1 is now shown last
    ASSERT_EQ(h->logicalIndex(2), 0);
    form->antwSGr->item(0, h->logicalIndex(2))->setText("66"); // the cell the examiner sees at the right
    form->Button2Click();
    EXPECT_EQ(CaseData->Ratings[1][1], 66);
    EXPECT_EQ(CaseData->Ratings[1][3], 30);
}

TEST_F(AnswersTable, ClosingWithUnsavedCorrectionsAsks) {
    Type(2, 1, "41");
    responder.answers.push_back(MessageButton::No);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, MessageType::Confirmation);
    EXPECT_EQ(responder.messages[0].buttons, platform::ButtonsYesNo);
    EXPECT_TRUE(responder.messages[0].noByDefault); // Enter keeps the corrections
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->CellText(2, 1), "41");

    responder.answers.push_back(MessageButton::Yes);
    form->Button1Click();
    EXPECT_EQ(responder.messages.size(), 2);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(CaseData->Ratings, ratings);

    // Opened again, it shows the stored answers; closing it unchanged asks nothing.
    form->show();
    EXPECT_EQ(form->CellText(2, 1), "40");
    form->Button1Click();
    EXPECT_EQ(responder.messages.size(), 2);
    EXPECT_FALSE(form->isVisible());
}

// On the views of times and hints Escape closes the window, asking first when corrections are unsaved;
// on the answers it does nothing to the window.
TEST_F(AnswersTable, EscapeClosesTheViewsOfTimesAndHints) {
    form->antwSGr->setFocus();
    QTest::keyClick(form->antwSGr, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    for (QWidget* view : {static_cast<QWidget*>(form->zeitSGr), static_cast<QWidget*>(form->HintsText)}) {
        form->show();
        form->ViewTabs->setCurrentWidget(view == form->zeitSGr ? form->zeitSGr->parentWidget() : view);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible()) << view->metaObject()->className();
    }
    EXPECT_TRUE(responder.messages.isEmpty());

    form->show();
    Type(2, 1, "41");
    form->ViewTabs->setCurrentIndex(1);
    responder.answers.push_back(MessageButton::No);
    QTest::keyClick(form->zeitSGr, Qt::Key_Escape);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].noByDefault);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->CellText(2, 1), "41");
}

TEST_F(AnswersTable, ShownModallyAndClosed) {
    form->hide();
    bool ran = false;
    QTimer::singleShot(0, form, [&] {
        ran = true;
        EXPECT_EQ(form->CellText(4, 2), "95");
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    });
    form->ShowModal();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(responder.messages.isEmpty());
}

TEST_F(AnswersTable, TheWheelScrollsByWholeRowsAndColumnsOverEveryPart) {
    form->hide();
    std::vector<std::string> scales;
    std::vector<std::string> concepts;
    std::vector<std::vector<int>> r(40);
    for (int k = 1; k <= 40; ++k) {
        scales.push_back("LINKS" + std::to_string(k) + "-RECHTS");
        concepts.push_back("BEGRIFF " + std::to_string(k));
        for (int c = 0; c < 40; ++c) {
            r[static_cast<std::size_t>(c)].push_back((c * 13 + k * 7 + c * k) % 101);
        }
    }
    tables_test::LoadCase(scales, concepts, r);
    form->show();
    QApplication::processEvents();
    ASSERT_EQ(form->antwSGr->rowCount(), 40);
    test::ExpectWheelScrollsOverEveryPart(form->antwSGr);
    test::ExpectWholeCellsAtTheEnd(form->antwSGr);
    // The headers go along with the answers.
    EXPECT_EQ(form->antwSGr->verticalHeader()->logicalIndexAt(1), form->antwSGr->rowAt(1));
    EXPECT_EQ(form->antwSGr->horizontalHeader()->logicalIndexAt(1), form->antwSGr->columnAt(1));
}

// The second view: every time in ms, read-only, those under 300 ms marked as its key says; an item
// without a time stays empty. Corrections leave the corrected item without one.
TEST_F(AnswersTable, TimesViewMarksFastAnswersAndFollowsCorrections) {
    form->hide();
    CaseData->ResponseTimes[1][1] = 299;
    CaseData->ResponseTimes[1][2] = 300;
    CaseData->ResponseTimes[4][3] = 1875;
    form->show();
    // The headings in the grid's font, in which their widths were measured.
    EXPECT_EQ(form->zeitSGr->horizontalHeader()->font(), form->zeitSGr->font());
    EXPECT_EQ(form->antwSGr->horizontalHeader()->font(), QFont("Tahoma", 8));
    ASSERT_EQ(form->ViewTabs->count(), 3);
    EXPECT_EQ(form->ViewTabs->tabText(0), "Antworten");
    EXPECT_EQ(form->ViewTabs->tabText(1), "Antwortzeiten");
    EXPECT_EQ(form->ViewTabs->tabText(2), "Hinweise zur Datenqualität");
    EXPECT_EQ(form->ViewTabs->currentIndex(), 0);
    QTableWidget* t = form->zeitSGr;
    ASSERT_EQ(t->rowCount(), 4);
    ASSERT_EQ(t->columnCount(), 3);
    EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "1. LUSTIG-\nTRAURIG");
    EXPECT_EQ(t->verticalHeaderItem(3)->text(), "ARBEIT");
    EXPECT_EQ(t->item(0, 0)->text(), "299");
    EXPECT_EQ(t->item(0, 1)->text(), "300");
    EXPECT_EQ(t->item(3, 2)->text(), "1875");
    EXPECT_EQ(t->item(2, 2)->text(), "");
    EXPECT_EQ(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(t->item(0, 0)->flags() & Qt::ItemIsEditable);
    const QColor marked = t->item(0, 0)->background().color();
    EXPECT_NE(t->item(0, 0)->background().style(), Qt::NoBrush);
    EXPECT_EQ(t->item(0, 1)->background().style(), Qt::NoBrush);
    EXPECT_TRUE(form->TimesKey->text().contains("schneller als 300 ms"));
    EXPECT_TRUE(form->TimesKey->text().contains(marked.name())) << "the key shows the mark";

    Type(1, 1, "11");
    form->Button2Click();
    EXPECT_EQ(t->item(0, 0)->text(), "");
    EXPECT_EQ(t->item(0, 0)->background().style(), Qt::NoBrush);
    EXPECT_EQ(t->item(0, 1)->text(), "300");
}

TEST_F(AnswersTable, HintsViewSaysWhatTheFiguresAre) {
    form->hide();
    CaseData->ResponseTimes[1][1] = 250;
    CaseData->ResponseTimes[2][2] = 1250;
    form->show();
    const QString text = form->HintsText->toPlainText();
    for (const char* part : {"Hinweise zur Datenqualität", "keine Urteile", "Antwortzeiten", "Alle Begriffe",
                             "Schneller als 300 ms", "1 von 2 Antworten mit Zeit (50.0 %)", "erst ab 5 Skalen",
                             "Zwischen 45 und 55", "1 von 12 Antworten (8.3 %)"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    }
    // The stored answers tell, corrected ones as soon as they are saved.
    Type(1, 1, "50");
    form->Button2Click();
    EXPECT_TRUE(form->HintsText->toPlainText().contains("2 von 12 Antworten (16.7 %)"));
    EXPECT_TRUE(form->HintsText->toPlainText().contains("0 von 1 Antworten mit Zeit"));
}

TEST(ParseRating, WholeNumbersFrom0To100) {
    const std::vector<std::pair<QString, std::optional<int>>> cases{
        {"0", 0},
        {"100", 100},
        {" 42 ", 42},
        {"007", 7},
        {"101", std::nullopt},
        {"-1", {}},
        {"12.5", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"+5", std::nullopt},
        {"1000", std::nullopt},
    };
    for (const auto& [text, want] : cases) {
        EXPECT_EQ(ParseRating(text), want) << text.toStdString();
    }
}
