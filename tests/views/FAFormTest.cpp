// The tables window: both views of a known case, cell for cell, and the eigenvalue chart.
#include "views/FAForm.h"

#include "GridTesting.h"
#include "GuiTest.h"
#include "PdfText.h"
#include "TablesTestCase.h"
#include "analysis/Fanal.h"
#include "case/CaseState.h"
#include "case/Text.h"
#include "charts/EigenChart.h"
#include "io/CaseFile.h"
#include "io/NumberText.h"
#include "platform/Screen.h"
#include "platform/Surface.h"
#include "views/StringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace korva;
using cases::ToQ;

namespace {

using Rows = std::vector<QStringList>;

Rows GridRows(const StringGrid* g) {
    Rows rows;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g->columnCount(); ++c) {
            row << g->Cell(c, r);
        }
        rows.push_back(row);
    }
    return rows;
}

bool IsColour(const QColor& c, int r, int g, int b) {
    return c.red() == r && c.green() == g && c.blue() == b;
}

class TablesWindow : public test::GuiTest {
protected:
    TablesWindow() : GuiTest(QSize(1024, 768)) {}

    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(tables_test::LoadWorkedCase());
        form = &Install(FAForm);
        form->show();
        // Activation fills the window; it arrives through the event loop.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    void TearDown() override {
        GuiTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    TFAForm* form = nullptr;
};

// Independently recomputed from the worked ratings with the engine's algorithm, in double precision.
const Rows FactorsView = {
    {"Eigenwerte", "1. E-Wert", "2. E-Wert", "3. E-Wert", "4. E-Wert", "5. E-Wert", ""},
    {"", "2.06", "0.28", "0.02", "0.05", "0.10", ""},
    {"Skalen", "1. Faktor", "2. Faktor", "3. Faktor", "4. Faktor", "5. Faktor", "h^2"},
    {"LUSTIG-TRAURIG", "0.9891", "-0.0060", "0.1121", "0.1585", "0.2242", "1.0664"},
    {"AKTIV-PASSIV", "0.9666", "0.2029", "-0.0980", "-0.1387", "-0.1961", "1.0427"},
    {"GESUND-KRANK", "0.3854", "-0.4920", "-0.0418", "-0.0591", "-0.0836", "0.4029"},
};

const Rows KorrView = {
    {"Skalen", "1.Skala", "2.Skala", "3.Skala"},
    {"1. LUSTIG-TRAURIG", "1.00", "0.97", "0.39"},
    {"2. AKTIV-PASSIV", "0.97", "1.00", "0.27"},
    {"3. GESUND-KRANK", "0.39", "0.27", "1.00"},
};

// Forty scales: more rows than the window shows, and in the correlation view more columns.
void LoadFortyScales(const std::string& prefix = "A") {
    std::vector<std::string> scales;
    std::vector<std::vector<int>> r(10);
    for (int s = 1; s <= 40; ++s) {
        scales.push_back(prefix + std::to_string(s) + "-B");
        for (int c = 0; c < 10; ++c) {
            r[static_cast<std::size_t>(c)].push_back((c * 13 + s * 7 + c * s) % 101);
        }
    }
    ASSERT_TRUE(tables_test::LoadCase(scales, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, r));
}

} // namespace

TEST_F(TablesWindow, OpensInTheFactorsViewWithTheCaseLine) {
    EXPECT_EQ(form->FaFallEdit->text(), "Anna Muster,  Testdatum: 12.03.2024");
    EXPECT_TRUE(form->faktButton->isChecked());
    EXPECT_FALSE(form->korrButton->isChecked());
    EXPECT_EQ(form->SpeedButton4->text(), "Schließen");
    EXPECT_EQ(form->faktButton->text(), "Faktoren");
    EXPECT_EQ(form->korrButton->text(), "Korrelation");
    EXPECT_EQ(form->FASkalenGrid->FixedRows(), 3);
    EXPECT_EQ(form->FASkalenGrid->FixedCols(), 1);
    EXPECT_EQ(GridRows(form->FASkalenGrid), FactorsView);
    EXPECT_EQ(form->FASkalenGrid->geometry(), QRect(0, 37, 588, form->height() - 37));
    EXPECT_EQ(form->FASkalenGrid->ColWidth(0), 250);
    EXPECT_EQ(form->FASkalenGrid->ColWidth(6), 55);
}

// Beside the case line, between it and the view buttons, a warning names the hints on the solution:
// all four on the worked case (four concepts, three scales, h² above 1, eigenvalues rising), none on a
// sound case of eight concepts and six scales.
TEST_F(TablesWindow, HintsOnTheSolutionBesideTheCaseLine) {
    QToolButton* hints = form->HintsButton;
    ASSERT_TRUE(hints->isVisible());
    EXPECT_EQ(hints->text(), "4");
    EXPECT_GT(hints->x(), form->FaFallEdit->geometry().right());
    EXPECT_LT(hints->geometry().right(), form->korrButton->x());
    EXPECT_EQ(form->korrButton->geometry(), QRect(532, 4, 117, 29));
    EXPECT_EQ(form->FaFallEdit->geometry(), QRect(84, 6, 389, 28));
    for (const char* text :
         {"nur 4 Begriffe", "nur 3 Skalen", "Skala 1 „LUSTIG-TRAURIG“ (1.0664)", "beim 4. und 5. Faktor"}) {
        EXPECT_TRUE(hints->toolTip().contains(QString::fromUtf8(text))) << text;
    }
    QTest::mouseClick(hints, Qt::LeftButton);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.startsWith("Hinweise zur Faktorenlösung"));
    EXPECT_EQ(responder.messages[0].text.count("\n\n"), 4);

    ASSERT_TRUE(tables_test::LoadCase({"A-B", "C-D", "E-F", "G-H", "I-J", "K-L"},
                                      {"1", "2", "3", "4", "5", "6", "7", "8"},
                                      {{48, 35, 48, 34, 40, 60},
                                       {54, 74, 62, 66, 57, 72},
                                       {56, 44, 23, 35, 23, 35},
                                       {56, 69, 48, 55, 51, 48},
                                       {67, 31, 39, 43, 55, 30},
                                       {48, 36, 55, 39, 63, 38},
                                       {70, 72, 92, 56, 82, 86},
                                       {45, 52, 52, 64, 57, 51}}));
    form->FormActivate();
    EXPECT_FALSE(hints->isVisible());
}

TEST_F(TablesWindow, CaseLineWithEmptyNameAndDate) {
    CaseData->Name.clear();
    CaseData->TestDate.clear();
    form->FormActivate();
    EXPECT_EQ(form->FaFallEdit->text(), ",  Testdatum: ");
}

TEST_F(TablesWindow, ALongCaseLineShowsItsStart) {
    CaseData->Name = "Maximilian Alexander von und zu Hohenzollern-Sigmaringen-Überall";
    form->FormActivate();
    ASSERT_GT(form->FaFallEdit->fontMetrics().horizontalAdvance(form->FaFallEdit->text()), form->FaFallEdit->width());
    // The text cursor stands before the first letter, and that lies at the field's left edge.
    EXPECT_EQ(form->FaFallEdit->cursorPosition(), 0);
    EXPECT_LT(form->FaFallEdit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 10);
}

TEST_F(TablesWindow, AScaleNameCutByItsColumnShowsWholeAsATooltip) {
    LoadFortyScales("EINE SEHR LANGE SKALA MIT DER NUMMER ");
    form->FormActivate();
    QApplication::processEvents();
    StringGrid* g = form->FASkalenGrid;
    const QString name = "EINE SEHR LANGE SKALA MIT DER NUMMER 1-B";
    ASSERT_EQ(g->Cell(0, 3), name);
    EXPECT_EQ(g->CutText(0, 3), name);
    EXPECT_EQ(g->CutText(1, 3), "") << "a number that fits needs no tooltip";

    // Resting the pointer on the name in the fixed column shows it whole.
    const QPoint at(10, g->viewport()->geometry().top() + g->rowHeight(3) / 2);
    QWidget* cells = g->childAt(at);
    ASSERT_NE(cells, nullptr);
    QHelpEvent help(QEvent::ToolTip, cells->mapFrom(g, at), g->mapToGlobal(at));
    QApplication::sendEvent(cells, &help);
    EXPECT_EQ(QToolTip::text(), name);
    QToolTip::hideText();

    form->ShowKorrMatrix();
    QApplication::processEvents();
    EXPECT_EQ(g->CutText(0, 1), "1. " + name);
}

TEST_F(TablesWindow, CorrelationViewAndBack) {
    QTest::mouseClick(form->korrButton, Qt::LeftButton);
    EXPECT_TRUE(form->korrButton->isChecked());
    EXPECT_FALSE(form->faktButton->isChecked());
    EXPECT_EQ(form->FASkalenGrid->FixedRows(), 1);
    EXPECT_EQ(GridRows(form->FASkalenGrid), KorrView);
    EXPECT_EQ(form->FASkalenGrid->width(), form->width());
    EXPECT_EQ(form->FASkalenGrid->ColWidth(0), 140);

    QTest::mouseClick(form->faktButton, Qt::LeftButton);
    EXPECT_TRUE(form->faktButton->isChecked());
    EXPECT_EQ(GridRows(form->FASkalenGrid), FactorsView);
    EXPECT_EQ(form->FASkalenGrid->width(), 588);
}

TEST_F(TablesWindow, HeadingCellsAreEmptiedAfterAWideCorrelationView) {
    // Eight scales: the correlation view writes numbers into (6, 0), (6, 1) and (0, 1)'s neighbours,
    // which the factors view has to clear again.
    std::vector<std::vector<int>> r;
    for (int c = 0; c < 10; ++c) {
        std::vector<int> row;
        for (int s = 0; s < 8; ++s) {
            row.push_back((c * 37 + s * s * 11 + c * s * 7) % 101);
        }
        r.push_back(row);
    }
    ASSERT_TRUE(tables_test::LoadCase({"A-B", "C-D", "E-F", "G-H", "I-J", "K-L", "M-N", "O-P"},
                                      {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, r));
    form->FormActivate();
    form->ShowKorrMatrix();
    ASSERT_EQ(form->FASkalenGrid->Cell(6, 1), io::FixedText(Fanal::RFull[1][6], 2));
    EXPECT_EQ(form->FASkalenGrid->rowCount(), 9);
    EXPECT_EQ(form->FASkalenGrid->columnCount(), 9);
    EXPECT_EQ(form->FASkalenGrid->Cell(8, 8), "1.00");

    form->ShowFaktorMatrix();
    EXPECT_EQ(form->FASkalenGrid->rowCount(), 11);
    EXPECT_EQ(form->FASkalenGrid->columnCount(), 7);
    EXPECT_EQ(form->FASkalenGrid->Cell(6, 0), "");
    EXPECT_EQ(form->FASkalenGrid->Cell(6, 1), "");
    EXPECT_EQ(form->FASkalenGrid->Cell(0, 1), "");
    EXPECT_EQ(form->FASkalenGrid->Cell(6, 2), "h^2");
    EXPECT_EQ(form->FASkalenGrid->Cell(0, 10), "O-P");
}

TEST_F(TablesWindow, FixedRowAndColumnStayWhileTheMatrixScrolls) {
    LoadFortyScales();
    form->FormActivate();
    form->ShowKorrMatrix();
    StringGrid* g = form->FASkalenGrid;
    QApplication::processEvents();
    g->horizontalScrollBar()->setValue(5);
    g->verticalScrollBar()->setValue(3);
    QApplication::processEvents();

    // The first scrolled cell lies right beside the fixed ones: matrix row 4, column 6.
    const QModelIndex first = g->indexAt(QPoint(1, 1));
    EXPECT_EQ(first.row(), 1 + 3);
    EXPECT_EQ(first.column(), 1 + 5);
    EXPECT_EQ(g->viewport()->geometry().topLeft(), QPoint(1 + 140, 1 + 20));

    // The fixed column and row are still drawn, in the fixed colour.
    const QImage img = g->grab().toImage();
    EXPECT_TRUE(IsColour(img.pixelColor(135, 35), 240, 240, 240));
    EXPECT_TRUE(IsColour(img.pixelColor(500, 3), 240, 240, 240));
    EXPECT_TRUE(IsColour(img.pixelColor(145, 35), 255, 255, 255) || img.pixelColor(145, 35).lightness() < 80);
}

// A wheel turned over the grid scrolls and nothing more: were the grid to send the wheel events of its
// own scroll bars back to itself, they would go round without end and end the program.
TEST_F(TablesWindow, TheWheelScrollsBothViewsOverEveryPart) {
    LoadFortyScales();
    form->FormActivate();
    QApplication::processEvents();
    {
        SCOPED_TRACE("factors view");
        test::ExpectWheelScrollsOverEveryPart(form->FASkalenGrid);
    }
    form->ShowKorrMatrix();
    QApplication::processEvents();
    {
        SCOPED_TRACE("correlation view");
        ASSERT_GT(form->FASkalenGrid->horizontalScrollBar()->maximum(), 0);
        test::ExpectWheelScrollsOverEveryPart(form->FASkalenGrid);
    }
}

TEST_F(TablesWindow, ScrolledToTheEndBothViewsStartWithAWholeRowAndColumn) {
    LoadFortyScales();
    form->FormActivate();
    QApplication::processEvents();
    StringGrid* g = form->FASkalenGrid;
    // The fixed column shows the scale of the first row beside it.
    auto fixedColumnRow = [g](int y) {
        const QPoint at(g->verticalHeader()->geometry().center().x(), g->viewport()->geometry().top() + y);
        QWidget* cells = g->childAt(at);
        auto* view = qobject_cast<QTableView*>(cells == nullptr ? nullptr : cells->parentWidget());
        return view == nullptr ? -1 : view->indexAt(cells->mapFrom(g, at)).row();
    };
    for (const bool korr : {false, true}) {
        SCOPED_TRACE(korr ? "correlation view" : "factors view");
        if (korr) {
            form->ShowKorrMatrix();
            QApplication::processEvents();
        }
        test::ExpectWholeCellsAtTheEnd(g);
        EXPECT_EQ(fixedColumnRow(1), g->rowAt(1));
        EXPECT_EQ(fixedColumnRow(g->rowHeight(0) + 1), g->rowAt(g->rowHeight(0) + 1));
    }
}

TEST_F(TablesWindow, ChartIsDrawnOnTheSurfaceBesideTheGrid) {
    std::array<double, 5> eig{};
    for (int k = 1; k <= 5; ++k) {
        eig[static_cast<std::size_t>(k - 1)] = Fanal::Eigenvalues[k];
    }
    const charts::EigenChartGeometry g = charts::ComputeEigenChart(0, 37, 588, 768, form->frameGeometry().width(), eig);
    ASSERT_EQ(g.x0, 598);
    ASSERT_EQ(g.y0, 47);
    ASSERT_EQ(g.H, 230);

    auto check = [&](const QImage& img, const char* what) {
        SCOPED_TRACE(what);
        const int midY = g.y0 + g.H / 2;
        const int midX = g.x0 + g.W / 2;
        // The blue frame of pen width 2 straddles the rectangle's edge; outside it lies the window's face.
        EXPECT_TRUE(IsColour(img.pixelColor(g.x0, midY), 0, 0, 255));
        EXPECT_FALSE(IsColour(img.pixelColor(g.x0 - 3, midY), 0, 0, 255));
        EXPECT_TRUE(IsColour(img.pixelColor(midX, g.y0), 0, 0, 255));
        EXPECT_FALSE(IsColour(img.pixelColor(midX, g.y0 - 3), 0, 0, 255));
        EXPECT_TRUE(IsColour(img.pixelColor(midX, g.y0 + g.H - 2), 0, 0, 255));
        EXPECT_TRUE(IsColour(img.pixelColor(g.x0 + 5, g.y0 + 5), 255, 255, 255));
        // Axis and baseline in black.
        EXPECT_TRUE(IsColour(img.pixelColor(g.x0 + 10, g.y0 + 50), 0, 0, 0));
        EXPECT_TRUE(IsColour(img.pixelColor(g.x0 + 100, g.yb), 0, 0, 0));
        EXPECT_TRUE(IsColour(img.pixelColor(g.x0 + 100, g.yb + 1), 255, 255, 255));
        // The red polyline reaches every point; halfway between points 1 and 2 it is red too.
        for (const QPoint& p : g.points) {
            bool red = false;
            for (int dx = -2; dx <= 2; ++dx) {
                for (int dy = -2; dy <= 2; ++dy) {
                    red = red || IsColour(img.pixelColor(p.x() + dx, p.y() + dy), 255, 0, 0);
                }
            }
            EXPECT_TRUE(red) << p.x() << "," << p.y();
        }
        const QPoint half = (g.points[0] + g.points[1]) / 2;
        bool red = false;
        for (int dx = -1; dx <= 1; ++dx) {
            red = red || IsColour(img.pixelColor(half.x() + dx, half.y()), 255, 0, 0);
        }
        EXPECT_TRUE(red);
        // The caption below the rectangle, dark on a white box.
        bool ink = false;
        for (int x = g.x0 + 10; x < g.x0 + 100; ++x) {
            for (int y = g.y0 + g.H + 10; y < g.y0 + g.H + 23; ++y) {
                ink = ink || img.pixelColor(x, y).lightness() < 80;
            }
        }
        EXPECT_TRUE(ink);
        EXPECT_TRUE(IsColour(img.pixelColor(g.x0 + 10, g.y0 + g.H + 10), 255, 255, 255));
        EXPECT_FALSE(IsColour(img.pixelColor(g.x0 + 8, g.y0 + g.H + 10), 255, 255, 255));
    };
    check(form->surface->image(), "surface");
    // What the screen gets when the window is painted again, as after being covered.
    check(form->grab().toImage(), "repainted window");
}

TEST_F(TablesWindow, OpeningAgainReturnsToTheFactorsView) {
    form->hide();
    form->ShowKorrMatrix();
    form->korrButton->setChecked(true);
    // Another window has the focus meanwhile, as the main window has between two openings.
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    bool checked = false;
    QTimer::singleShot(0, form, [&] {
        checked = true;
        // Activation may come a turn of the event loop after showing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->faktButton->isChecked(); }, 2000));
        EXPECT_EQ(GridRows(form->FASkalenGrid), FactorsView);
        QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    });
    form->ShowModal();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(form->isVisible());
}

// One rule for every number: the tables window, `korva analyse` and the report show the example case's
// numbers alike, and a number that rounds to zero has no minus sign (r = -0.0049 between scales 5
// and 6 is "0.00").
TEST_F(TablesWindow, ShowTheNumbersOfTheCommandLineAndTheReport) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed");
    ASSERT_FALSE(io::ReadCaseFile(path, *CaseData));
    CaseComplete = IsComplete(*CaseData);
    ASSERT_TRUE(Fanal::RunAnalysis(*CaseData));
    ResultsReady = true;
    ASSERT_LT(Fanal::RFull[5][6], 0.0);
    ASSERT_GT(Fanal::RFull[5][6], -0.005);
    const responce& r = *CaseData;

    // The rows of the window's two views, each as the name and its numbers.
    const auto rows = [this](int firstRow, int firstColumn) {
        const StringGrid* g = form->FASkalenGrid;
        QStringList texts;
        for (int row = firstRow; row < g->rowCount(); ++row) {
            QString text = g->Cell(0, row);
            for (int column = firstColumn; column < g->columnCount(); ++column) {
                text += QLatin1Char(' ') + g->Cell(column, row);
            }
            texts << text;
        }
        return texts;
    };
    form->ShowFaktorMatrix();
    QStringList eigenvalues;
    for (int k = 1; k <= Fanal::FactorCount; ++k) {
        eigenvalues << form->FASkalenGrid->Cell(k, 1);
    }
    const QStringList loadings = rows(3, 1);
    form->ShowKorrMatrix();
    const QStringList correlations = rows(1, 1);
    EXPECT_EQ(form->FASkalenGrid->Cell(6, 5), QStringLiteral("0.00"));
    ASSERT_EQ(loadings.size(), r.ScaleCount);
    ASSERT_EQ(correlations.size(), r.ScaleCount);

    const auto program = [](const QStringList& arguments) {
        QProcess korva;
        korva.start(QStringLiteral(KORVA_EXECUTABLE), arguments);
        EXPECT_TRUE(korva.waitForFinished(60000));
        EXPECT_EQ(korva.exitCode(), 0) << korva.readAllStandardError().toStdString();
        return QString::fromUtf8(korva.readAllStandardOutput());
    };
    const QString cli = program({QStringLiteral("analyse"), path}).simplified();
    const QString pdf = dir.filePath(QStringLiteral("beispiel.pdf"));
    program({QStringLiteral("report"), path, QStringLiteral("-o"), pdf});
    const QString report = test::PageText(pdf);

    EXPECT_TRUE(cli.contains(eigenvalues.join(QLatin1Char(' '))));
    EXPECT_TRUE(report.contains(eigenvalues.join(QLatin1Char(' '))));
    for (int s = 1; s <= r.ScaleCount; ++s) {
        const QString loadingRow = loadings[s - 1];
        EXPECT_TRUE(cli.contains(loadingRow)) << loadingRow.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("%1. %2").arg(s).arg(loadingRow))) << loadingRow.toStdString();
        const QString correlationRow = correlations[s - 1];
        EXPECT_TRUE(cli.contains(correlationRow)) << correlationRow.toStdString();
        EXPECT_TRUE(report.contains(correlationRow)) << correlationRow.toStdString();
    }
    // The scales' means and standard deviations, and the scores, which the window only draws: the
    // command line and the report agree.
    for (int s = 1; s <= r.ScaleCount; ++s) {
        const QString stats = QStringLiteral("%1 %2 %3")
                                  .arg(ToQ(r.ScaleNames[s]), io::FixedText(Fanal::ScaleStats[s].mean, 2),
                                       io::FixedText(Fanal::ScaleStats[s].sd, 2));
        EXPECT_TRUE(cli.contains(stats)) << stats.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("%1. %2").arg(s).arg(stats))) << stats.toStdString();
    }
    for (int c = 1; c <= r.ConceptCount; ++c) {
        QString scores = ToQ(r.ConceptNames[c]);
        for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
            scores += QLatin1Char(' ') + io::FixedText(Fanal::FactorScores[c][f], 4);
        }
        EXPECT_TRUE(cli.contains(scores)) << scores.toStdString();
        EXPECT_TRUE(report.contains(scores)) << scores.toStdString();
    }
    static const QRegularExpression negativeZero(QStringLiteral("-0\\.0+(?![0-9])"));
    EXPECT_FALSE(cli.contains(negativeZero));
    EXPECT_FALSE(report.contains(negativeZero));
    EXPECT_FALSE(correlations.join(QLatin1Char(' ')).contains(negativeZero));
}
