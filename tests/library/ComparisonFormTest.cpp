// The comparison window on cases whose numbers can be checked by hand: the chart (the cases' lines, the
// mean's band), the distances, the concepts that moved most, the refusals, the report and the mean case.
#include "library/ComparisonForm.h"

#include "io/CaseFile.h"
#include "io/NumberText.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/Surface.h"

#include "CaseFixtures.h"
#include "GuiTest.h"
#include "PdfText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;
using library::ComparisonForm;
using platform::MessageButton;

namespace {

// Two scales make a concept's ratings in one case a point in a plane, so every expected distance
// below is a right-angled triangle worked by hand.
const QStringList Scales{QStringLiteral("gut-schlecht"), QStringLiteral("stark-schwach")};

// Vater, Mutter and one concept of its own, with the answers given for Vater and Mutter.
responce Case(const QString& name, const QString& own, std::array<int, 2> vater, std::array<int, 2> mutter) {
    const QStringList concepts{QStringLiteral("Vater"), QStringLiteral("Mutter"), own};
    responce r = test::BuildCase(
        Scales, concepts,
        [&](int c, int s) {
            // Concept and scale numbers count from 1 while the arrays start at 0, hence the minus
            // 1. The third concept is rated 0 throughout; where its name differs between the cases
            // it takes no part in the comparison.
            return c == 1   ? vater[static_cast<std::size_t>(s - 1)]
                   : c == 2 ? mutter[static_cast<std::size_t>(s - 1)]
                            : 0;
        },
        6);
    // Name and date are fixed here because the chart's key is made of them: case 1 is expected as
    // "1 Eins, 01.02.2026", on the screen and in print.
    r.Name = name.toStdString();
    r.TestDate = "01.02.2026";
    return r;
}

// Each test gets its own folder with three freshly written case files and its own form, so a test
// may change or refuse cases without touching the next one. Loading is left to the tests, since
// the order of the paths decides which case is number 1.
class ComparisonTest : public test::GuiTest {
protected:
    // The base class is set up first, before the form is installed. A failed ASSERT here keeps the
    // test body from running, so the tests may use the form without checking it for null.
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        const QDir d(dir_.path());
        // D for Vater: 1-2 √(30² + 40²) = 50, 1-3 √(60² + 80²) = 100, 2-3 50; for Mutter 30, 0, 30.
        one = test::WriteCase(d, QStringLiteral("1.sed"),
                              Case(QStringLiteral("Eins"), QStringLiteral("Ich"), {10, 20}, {50, 50}));
        two = test::WriteCase(d, QStringLiteral("2.sed"),
                              Case(QStringLiteral("Zwei"), QStringLiteral("Arbeit"), {40, 60}, {50, 80}));
        three = test::WriteCase(d, QStringLiteral("3.sed"),
                                Case(QStringLiteral("Drei"), QStringLiteral("Schule"), {70, 100}, {50, 50}));
        form = &Install(comparisonForm);
        form->resize(1200, 800);
    }

    // The texts of one column from the top row down. Every row must have an item in that column,
    // since item() gives null for a cell never filled.
    QStringList Column(QTableWidget* grid, int column) const {
        QStringList texts;
        for (int row = 0; row < grid->rowCount(); ++row) {
            texts << grid->item(row, column)->text();
        }
        return texts;
    }

    // Ratings are turned into x by the form's own geometry, so the tests name a rating and a
    // height instead of pixels that would shift with the window's size.
    QColor At(double rating, int y) const { return form->Chart->pixel(form->Geometry().RatingX(rating), y); }

    QTemporaryDir dir_;
    QString one, two, three;
    ComparisonForm* form = nullptr;
};

// Numbers are compared as text with two decimals, so √3400 = 58.3095 is expected as the rounded
// 58.31.
QString D(double value) {
    return io::FixedText(value, 2);
}

TEST_F(ComparisonTest, DistancesOfEveryPairForTheChosenConceptAndOverAll) {
    ASSERT_TRUE(form->LoadCases({one, two, three}));
    form->show();
    EXPECT_EQ(form->ConceptBox->count(), 2); // Vater and Mutter; "Ich" is not in the second case
    EXPECT_TRUE(form->LeftOutLabel->text().contains(QStringLiteral("„Ich“")));
    EXPECT_TRUE(form->LeftOutLabel->text().contains(QStringLiteral("„Arbeit“")));
    EXPECT_EQ(Column(form->PairsGrid, 0),
              (QStringList{QStringLiteral("1 – 2"), QStringLiteral("1 – 3"), QStringLiteral("2 – 3")}));
    // No concept has been chosen yet, so this column must hold the distances for the first one,
    // Vater.
    EXPECT_EQ(Column(form->PairsGrid, 1), (QStringList{D(50), D(100), D(50)}));
    const QString total = D(std::sqrt(3400.0)); // 50² + 30²
    // The overall distance is the root of the summed squares over the shared concepts. Pair 1 – 3
    // stays at 100 because Mutter adds 0; pair 2 – 3 has the same 50 and 30 as pair 1 – 2.
    EXPECT_EQ(Column(form->PairsGrid, 2), (QStringList{total, D(100), total}));
    form->SetConceptNo(2);
    EXPECT_EQ(Column(form->PairsGrid, 1), (QStringList{D(30), D(0), D(30)}));
    EXPECT_FALSE(form->MovedGrid->isVisible()); // the list of moved concepts is for two cases
}

TEST_F(ComparisonTest, ForTwoCasesTheConceptsThatMovedMostComeFirst) {
    ASSERT_TRUE(form->LoadCases({three, one})); // Vater 100, Mutter 0
    form->show();
    EXPECT_TRUE(form->MovedGrid->isVisible());
    EXPECT_EQ(Column(form->MovedGrid, 0), (QStringList{QStringLiteral("1. Vater"), QStringLiteral("2. Mutter")}));
    EXPECT_EQ(Column(form->MovedGrid, 1), (QStringList{D(100), D(0)}));
    // Loading again into the open window replaces the former pair, and the list must follow.
    ASSERT_TRUE(form->LoadCases({one, two})); // Mutter 30 after Vater 50
    EXPECT_EQ(Column(form->MovedGrid, 1), (QStringList{D(50), D(30)}));
}

TEST_F(ComparisonTest, TheChartDrawsEachCaseInItsColourAndTheMeanInItsBand) {
    ASSERT_TRUE(form->LoadCases({one, two, three}));
    form->show();
    const charts::ProfileGeometry& g = form->Geometry();
    const int row1 = g.RowY(1);
    // Halfway between the two rows each case's line is at the mean of its two ratings: Vater at
    // 15, 50 and 85. Ratings such as 30 are therefore clear of the lines, and the colour there
    // shows only whether the band is drawn.
    const int middle = (g.RowY(1) + g.RowY(2)) / 2;
    // Vater on the first scale: 10, 40, 70.
    EXPECT_EQ(At(10, row1), charts::ComparedCaseColor(1, 3));
    EXPECT_EQ(At(40, row1), charts::ComparedCaseColor(2, 3));
    EXPECT_EQ(At(70, row1), charts::ComparedCaseColor(3, 3));
    EXPECT_EQ(At(30, middle), QColor(Qt::white));
    EXPECT_EQ(form->ChartData().profiles[0].key, QStringLiteral("1 Eins, 01.02.2026"));

    // The mean 40 ± 30 and 60 ± 40: halfway between the rows the band reaches from 15 to 85.
    form->MeanCheck->setChecked(true);
    // The spread is the standard deviation with n - 1: for 10, 40, 70 it is √((900 + 0 + 900) / 2)
    // = 30. The band runs from 10 to 70 on the first row and from 20 to 100 on the second, which
    // gives 15 to 85 in the middle.
    EXPECT_EQ(At(30, middle), charts::MeanBandColor);
    EXPECT_EQ(At(80, middle), charts::MeanBandColor);
    EXPECT_EQ(At(95, middle), QColor(Qt::white));
    EXPECT_EQ(At(5, middle), QColor(Qt::white));
    EXPECT_EQ(At(40, row1), QColor(Qt::black)); // the mean line over the second case's
    // The second concept: Mutter 50 in every case on the first scale, no spread.
    form->SetConceptNo(2);
    EXPECT_EQ(At(50, row1), QColor(Qt::black));
    // On the second scale Mutter has 50, 80, 50: mean 60, spread √(600 / 2) = 17.3. Halfway
    // between the rows the band is 55 ± 8.7, so it starts at about 46.3 and 45 lies just outside.
    EXPECT_EQ(At(45, middle), QColor(Qt::white));
}

TEST_F(ComparisonTest, EscapeClosesTheWindow) {
    ASSERT_TRUE(form->LoadCases({one, two}));
    for (QWidget* focus : std::initializer_list<QWidget*>{form->PairsGrid, form->MeanCheck}) {
        // Shown anew in each round, because the Escape of the round before has closed it. The key
        // goes to the child with the focus and has to take effect on the window from there.
        form->show();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible()) << focus->metaObject()->className();
    }
}

TEST_F(ComparisonTest, FitsTheSmallestScreenWithLongConceptNames) {
    // The concept box grows with its longest entry; a long name must not push the window or its
    // buttons beyond a screen of 1024 x 768.
    const QString longName(80, QLatin1Char('W'));
    const QDir d(dir_.path());
    const QString a =
        test::WriteCase(d, QStringLiteral("a.sed"), Case(QStringLiteral("A"), longName, {10, 20}, {50, 50}));
    const QString b =
        test::WriteCase(d, QStringLiteral("b.sed"), Case(QStringLiteral("B"), longName, {40, 60}, {50, 80}));
    ASSERT_TRUE(form->LoadCases({a, b}));
    form->resize(1024, 768);
    form->show();
    // Both cases carry the same long name, so it counts as shared and really gets into the box as
    // the third entry.
    EXPECT_EQ(form->ConceptBox->count(), 3);
    EXPECT_LE(form->minimumSizeHint().width(), 1024);
    EXPECT_LE(form->minimumSizeHint().height(), 768);
    for (QWidget* w : std::initializer_list<QWidget*>{form->CloseButton, form->PrintButton, form->ReportButton,
                                                      form->MeanButton, form->ConceptBox, form->MeanCheck}) {
        // The position is mapped into the form's coordinates, as a widget's own position is
        // relative to its direct parent.
        const QRect inForm(w->mapTo(form, QPoint(0, 0)), w->size());
        EXPECT_TRUE(form->rect().contains(inForm)) << w->metaObject()->className();
        // Lying inside the window is not enough: a widget squeezed below its hints would pass too.
        // The smaller hint is taken so that the concept box need not be as wide as its longest
        // entry.
        EXPECT_GE(w->width(), std::min(w->sizeHint().width(), w->minimumSizeHint().width()))
            << w->metaObject()->className();
    }
}

TEST_F(ComparisonTest, CasesThatCannotBeComparedAreRefusedWithTheReason) {
    const QString other = test::WriteCase(QDir(dir_.path()), QStringLiteral("x.sed"),
                                          test::BuildCase(
                                              {QStringLiteral("gut-schlecht"), QStringLiteral("warm-kalt")},
                                              {QStringLiteral("Vater")}, [](int, int) { return 5; }, 2));
    // A valid pair is loaded first, so that there is a comparison the refusals below could wrongly
    // replace.
    ASSERT_TRUE(form->LoadCases({one, two}));
    EXPECT_FALSE(form->LoadCases({one, other}));
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages.front().text.contains(QStringLiteral("warm-kalt")));
    EXPECT_EQ(form->CurrentComparison().caseCount, 2); // what was shown stays
    EXPECT_FALSE(form->LoadCases({one, dir_.filePath(QStringLiteral("fehlt.sed"))}));
    EXPECT_EQ(responder.messages.size(), 2);
}

// The printer factory takes no arguments, so the target path reaches it through this variable,
// which must be set before the print button is clicked.
QString g_printed;
std::unique_ptr<platform::Printer> PrintToFile() {
    return platform::MakePdfPrinter(g_printed);
}

// "Grafik drucken": a page that says what it shows, above the chart and its key, as text and lines
// rather than a copy of the screen's pixels.
TEST_F(ComparisonTest, ThePrintedChartHasAHeadingAndItsKey) {
    ASSERT_TRUE(form->LoadCases({one, two, three}));
    form->show();
    form->SetConceptNo(2);
    form->MeanCheck->setChecked(true);
    platform::SetTodayOverride(QStringLiteral("16.12.2026"));
    g_printed = dir_.filePath(QStringLiteral("druck.pdf"));
    platform::SetPrinterFactory(&PrintToFile);
    form->PrintButton->click();
    // Factory and date are global, so both are reset straight after the click, before an ASSERT
    // can leave the test and pass them on to later ones.
    platform::SetPrinterFactory(nullptr);
    platform::SetTodayOverride(std::nullopt);
    EXPECT_TRUE(responder.messages.isEmpty()) << responder.Texts().join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(test::PdfPages(g_printed), 1);
    const QString text = test::PageText(g_printed);
    for (const QString& expected :
         {QStringLiteral("Vergleich von 3 Fällen"), QStringLiteral("Begriff 2. Mutter"),
          QStringLiteral("Gedruckt am 16.12.2026"), QStringLiteral("1 Eins, 01.02.2026"), QStringLiteral("2 Zwei"),
          QStringLiteral("3 Drei"), QStringLiteral("Mittelwert"), QStringLiteral("gut"), QStringLiteral("schwach")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in: " << text.toStdString();
    }
    // The heading above the chart, the key below it, across most of the page.
    const std::vector<test::Word> words = test::Words(g_printed);
    // Finds the first word that matches exactly, including punctuation, which is why "Eins," is
    // looked up with its comma. A missing word is reported as a failure and an empty one returned,
    // so the remaining checks still run.
    const auto find = [&words](const QString& word) {
        for (const test::Word& w : words) {
            if (w.text == word) {
                return w;
            }
        }
        ADD_FAILURE() << word.toStdString();
        return test::Word{};
    };
    // y grows down the page: the heading's lower edge must lie above the upper edge of the first
    // scale's pole.
    EXPECT_LT(find(QStringLiteral("Begriff")).yMax, find(QStringLiteral("gut")).yMin);
    EXPECT_GT(find(QStringLiteral("Eins,")).yMin, find(QStringLiteral("schwach")).yMax);
    EXPECT_GT(find(QStringLiteral("16.12.2026")).xMax, 0.6 * find(QStringLiteral("16.12.2026")).pageWidth);
}

TEST_F(ComparisonTest, WritesTheReportAndTheMeanCaseWhichThenOpens) {
    ASSERT_TRUE(form->LoadCases({one, two, three}));
    const QString pdf = dir_.filePath(QStringLiteral("vergleich.pdf"));
    responder.paths.push_back(pdf);
    form->ReportButton->click();
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = test::PageText(pdf);
    for (const QString& expected :
         {QStringLiteral("Vergleich"), QStringLiteral("Eins"), QStringLiteral("Drei"), QStringLiteral("1. Vater")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }
    // Spaces are removed first, so the check does not depend on how the extracted text separates
    // the pair from its distance.
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("1–3") + D(100))) << text.toStdString();

    // Never over one of the cases.
    responder.paths.push_back(two);
    form->MeanButton->click();
    EXPECT_TRUE(responder.Texts().back().contains(QStringLiteral("nicht überschrieben")));
    responce unchanged;
    // ReadCaseFile returns something true on failure, so ASSERT_FALSE means that the file was
    // read.
    ASSERT_FALSE(io::ReadCaseFile(two, unchanged));
    EXPECT_EQ(unchanged.Name, "Zwei");

    // The spy has to exist before the click, or it would miss the signal.
    QSignalSpy opened(form, &ComparisonForm::openCaseRequested);
    const QString mean = dir_.filePath(QStringLiteral("mittel.sed"));
    responder.paths.push_back(mean);
    responder.answers.push_back(MessageButton::Yes); // open it now
    form->MeanButton->click();
    responce read;
    ASSERT_FALSE(io::ReadCaseFile(mean, read));
    EXPECT_EQ(read.Name, "Mittelwert aus 3 Fällen");
    EXPECT_TRUE(IsComplete(read));
    // Only the two shared concepts enter the mean case. Its ratings are indexed by concept, then
    // scale, both from 1: Vater on the first scale is (10 + 40 + 70) / 3 = 40.
    EXPECT_EQ(read.ConceptCount, 2);
    EXPECT_EQ(read.Ratings[1][1], 40);
    EXPECT_EQ(read.Ratings[1][2], 60);
    EXPECT_EQ(read.Ratings[2][2], 60); // (50 + 80 + 50) / 3
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), mean);
}

} // namespace
