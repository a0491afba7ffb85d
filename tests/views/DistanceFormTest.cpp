// The distances window on the shipped example and on forty concepts: the pair proposed, the comparison
// of two concepts, a click on the matrix, the layout (nothing cut or overlapping, the tree's leaves the
// matrix's rows) and printing. It runs on the smallest screen the program is made for, 1024 x 768, and
// on one of 1920 x 1080 (the screen's size comes from the test's offscreen configuration).
#include "views/DistanceForm.h"

#include "case/CaseState.h"
#include "io/NumberText.h"
#include "io/Preferences.h"
#include "platform/Printer.h"
#include "platform/Surface.h"

#include "GuiTest.h"
#include "PdfText.h"
#include "ShippedExample.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <set>

using namespace korva;

namespace {

// The example's concepts 3 ("ICH SELBST") and 10 ("WIE ICH SEIN MÖCHTE").
constexpr int Self = 3;
constexpr int Ideal = 10;

QSize ScreenSize() {
    return QGuiApplication::primaryScreen()->geometry().size();
}

class DistanceWindow : public test::GuiTest {
protected:
    DistanceWindow() : GuiTest(ScreenSize()) {}

    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(settings_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        *CaseData = test::ShippedExample();
        CaseComplete = true;
        form = &Install(distanceForm);
    }

    void Open() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }

    // Forty concepts on ten scales, in four clear groups whose members are not neighbours by number.
    void LoadFortyConcepts() {
        responce& r = *CaseData;
        r.ConceptCount = 40;
        r.ScaleCount = 10;
        for (int c = 1; c <= 40; ++c) {
            r.ConceptNames[c] = "BEGRIFF NUMMER " + std::to_string(c);
            for (int s = 1; s <= 10; ++s) {
                r.Ratings[c][s] = static_cast<std::uint8_t>((c % 4) * 25 + (c * 7 + s * 3) % 9);
            }
        }
        r.ConceptNames[12] = "WIE ICH SEIN MÖCHTE";
        r.ConceptNames[30] = "ICH";
        r.CurConcept = 41;
        r.CurScale = 11;
    }

    // Every visible widget lies inside the window, and no two visible widgets that share a parent
    // overlap; buttons and labels have room for their text.
    void ExpectNothingCutOrOverlapping() {
        const QRect window(QPoint(0, 0), form->size());
        EXPECT_EQ(form->size(), ScreenSize());
        const QList<QWidget*> widgets = form->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            if (!w->isVisible() || w->isWindow() || w->parentWidget() == nullptr) {
                continue;
            }
            const QRect inWindow(w->mapTo(form, QPoint(0, 0)), w->size());
            EXPECT_TRUE(window.contains(inWindow))
                << w->metaObject()->className() << " " << inWindow.x() << "," << inWindow.y() << " " << inWindow.width()
                << "x" << inWindow.height();
            if (qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QLabel*>(w) != nullptr) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->metaObject()->className();
            }
            for (QWidget* other : widgets) {
                if (other != w && other->isVisible() && other->parentWidget() == w->parentWidget() &&
                    !other->isWindow() && w->parentWidget() != nullptr &&
                    w->parentWidget()->inherits("QAbstractScrollArea") == false &&
                    qobject_cast<QWidget*>(w->parent())->layout() != nullptr) {
                    EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                        << w->metaObject()->className() << " and " << other->metaObject()->className();
                }
            }
        }
        // The chart, its labels, its legend and its tree within the surface.
        const charts::DistanceChartGeometry& g = form->Geometry();
        EXPECT_GE(g.left, 0);
        EXPECT_LE(g.left + g.labelWidth, g.matrixLeft);
        EXPECT_LT(g.MatrixRight(), g.treeLeft);
        EXPECT_LE(g.treeRight + 16, form->Chart->width());
        EXPECT_LE(g.Bottom(), form->Chart->height());
        // Rows tall enough for their labels.
        EXPECT_GE(g.cellHeight, g.textHeight);
        EXPECT_GE(g.cellWidth, 4);
    }

    // Rows (1-based positions) of the tree's leaves under each join: every group a block of
    // neighbouring rows, so that no line of the tree crosses another.
    void ExpectGroupsAreBlocksOfRows() {
        const charts::DistanceChartData& d = form->ChartData();
        const int n = d.distances.Count();
        ASSERT_EQ(static_cast<int>(d.order.size()), n);
        std::vector<std::set<int>> rows(static_cast<std::size_t>(2 * n));
        for (int row = 1; row <= n; ++row) {
            rows[static_cast<std::size_t>(d.order[static_cast<std::size_t>(row - 1)])].insert(row);
        }
        for (std::size_t k = 0; k < d.joins.size(); ++k) {
            std::set<int>& made = rows[static_cast<std::size_t>(n) + k + 1];
            made = rows[static_cast<std::size_t>(d.joins[k].a)];
            made.insert(rows[static_cast<std::size_t>(d.joins[k].b)].begin(),
                        rows[static_cast<std::size_t>(d.joins[k].b)].end());
            EXPECT_EQ(*made.rbegin() - *made.begin() + 1, static_cast<int>(made.size())) << "join " << k + 1;
        }
        // Every leaf is drawn at its row: the stub from the matrix to the tree.
        const charts::DistanceChartGeometry& g = form->Geometry();
        for (int row = 1; row <= n; ++row) {
            EXPECT_EQ(form->Chart->pixel(g.MatrixRight() + 6, g.RowCentre(row)), QColor(Qt::black)) << row;
            if (g.cellHeight > 4) {
                EXPECT_EQ(form->Chart->pixel(g.MatrixRight() + 6, g.RowTop(row)), QColor(Qt::white)) << row;
            }
        }
    }

    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < form->DifferenceGrid->rowCount(); ++row) {
            texts << form->DifferenceGrid->item(row, column)->text();
        }
        return texts;
    }

    QTemporaryDir settings_;
    DistanceForm* form = nullptr;
};

TEST_F(DistanceWindow, ProposesSelfAndIdealWithTheirDifferencesLargestFirst) {
    Open();
    EXPECT_EQ(form->windowTitle(), "SD - Distanzen");
    EXPECT_EQ(form->CaseLine->text(), "Anna Beispiel,  Testdatum: 15.12.2026");
    EXPECT_EQ(form->PairA(), Self);
    EXPECT_EQ(form->PairB(), Ideal);
    EXPECT_EQ(form->ConceptA->currentText().toStdString(), "3. ICH SELBST");
    EXPECT_EQ(form->ConceptB->currentText().toStdString(), "10. WIE ICH SEIN MÖCHTE");

    // D from the example's two rows, and the scales by the size of the difference.
    const responce& r = *CaseData;
    long squares = 0;
    std::vector<std::pair<int, int>> bySize; // -|difference|, scale
    for (int s = 1; s <= r.ScaleCount; ++s) {
        const int diff = r.Ratings[Self][s] - r.Ratings[Ideal][s];
        squares += static_cast<long>(diff) * diff;
        bySize.push_back({-std::abs(diff), s});
    }
    std::stable_sort(bySize.begin(), bySize.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    EXPECT_EQ(form->DistanceLabel->text().toStdString(),
              "Abstand D von A und B: " + io::FixedText(std::sqrt(static_cast<double>(squares)), 2).toStdString());
    ASSERT_EQ(form->DifferenceGrid->rowCount(), r.ScaleCount);
    for (int row = 0; row < r.ScaleCount; ++row) {
        const int s = bySize[static_cast<std::size_t>(row)].second;
        EXPECT_EQ(Column(0)[row].toStdString(), std::to_string(s) + ". " + r.ScaleNames[s]);
        EXPECT_EQ(Column(1)[row].toInt(), r.Ratings[Self][s]);
        EXPECT_EQ(Column(2)[row].toInt(), r.Ratings[Ideal][s]);
        EXPECT_EQ(Column(3)[row].toInt(), r.Ratings[Self][s] - r.Ratings[Ideal][s]);
    }
    // Merely showing the pair changes no setting.
    EXPECT_TRUE(QSettings(QStringLiteral("korva"), QStringLiteral("korva")).allKeys().isEmpty());
}

TEST_F(DistanceWindow, CellsShadedBySizeAndAClickChoosesTheirPair) {
    Open();
    const charts::DistanceChartGeometry& g = form->Geometry();
    const charts::DistanceChartData& d = form->ChartData();
    // The diagonal darkest, the largest D white.
    const int midX = g.cellWidth / 2 - 1;
    const int midY = g.cellHeight / 2 - 1;
    EXPECT_EQ(form->Chart->pixel(g.ColumnLeft(1) + 1, g.RowTop(1) + 1), QColor(30, 80, 160));
    int far1 = 1, far2 = 2;
    for (int i = 1; i <= d.distances.Count(); ++i) {
        for (int j = 1; j <= d.distances.Count(); ++j) {
            if (d.distances(d.order[i - 1], d.order[j - 1]) == d.distances.Largest()) {
                far1 = i;
                far2 = j;
            }
        }
    }
    EXPECT_EQ(form->Chart->pixel(g.ColumnLeft(far2) + 1, g.RowTop(far1) + 1), QColor(255, 255, 255));

    // A click on the cell of rows 2 and 3 compares their concepts and remembers their texts.
    QTest::mouseClick(form->Chart, Qt::LeftButton, {}, QPoint(g.ColumnLeft(3) + midX, g.RowTop(2) + midY));
    const int a = d.order[1];
    const int b = d.order[2];
    EXPECT_EQ(form->PairA(), a);
    EXPECT_EQ(form->PairB(), b);
    EXPECT_EQ(form->ChartData().pairA, a);
    EXPECT_EQ(form->DistanceLabel->text().toStdString(),
              "Abstand D von A und B: " + io::FixedText(d.distances(a, b), 2).toStdString());
    const QStringList chosen{QString::fromStdString(CaseData->ConceptNames[a]),
                             QString::fromStdString(CaseData->ConceptNames[b])};
    EXPECT_EQ(io::ComparedConcepts().join('|').toStdString(), chosen.join('|').toStdString());
    // The frame of the pair is drawn around its cell.
    EXPECT_EQ(form->Chart->pixel(g.ColumnLeft(3), g.RowTop(2) + midY), QColor(220, 0, 0));

    // The next case proposes them, where it has them; the diagonal chooses nothing.
    form->close();
    Open();
    EXPECT_EQ(form->PairA(), a);
    EXPECT_EQ(form->PairB(), b);
    QTest::mouseClick(form->Chart, Qt::LeftButton, {}, QPoint(g.ColumnLeft(5) + midX, g.RowTop(5) + midY));
    EXPECT_EQ(form->PairA(), a);
    io::SetComparedConcepts(io::DefaultComparedConcepts[0], io::DefaultComparedConcepts[1]);
    EXPECT_TRUE(QSettings(QStringLiteral("korva"), QStringLiteral("korva")).allKeys().isEmpty());
}

TEST_F(DistanceWindow, ThirteenConceptsFitWithTheTreeBesideTheMatrix) {
    Open();
    ExpectNothingCutOrOverlapping();
    ExpectGroupsAreBlocksOfRows();
    // Thirteen concepts leave room for D in every cell, and the labels whole.
    const charts::DistanceChartGeometry& g = form->Geometry();
    EXPECT_EQ(g.cellWidth, g.cellHeight);
    EXPECT_GE(g.cellWidth, 24);
    for (const QString& label : form->ChartData().labels) {
        EXPECT_EQ(charts::FittedLabel(form->Chart->canvas(), label, g.labelWidth), label);
    }
    // A label longer than its room ends in an ellipsis, as long as fits.
    const platform::Canvas& cv = form->Chart->canvas();
    const QString longLabel = "1. " + QString(2000, QChar(u'W'));
    const QString fitted = charts::FittedLabel(cv, longLabel, 200);
    EXPECT_TRUE(fitted.endsWith(u'…'));
    EXPECT_LE(cv.TextWidth(fitted), 200);
    EXPECT_GT(cv.TextWidth(longLabel.left(fitted.size()) + "…"), 200);
}

TEST_F(DistanceWindow, FortyConceptsFitWithTheTreeBesideTheMatrix) {
    LoadFortyConcepts();
    Open();
    EXPECT_EQ(form->PairA(), 30);
    EXPECT_EQ(form->PairB(), 12);
    ExpectNothingCutOrOverlapping();
    ExpectGroupsAreBlocksOfRows();
    // The four groups of ten: concepts 4, 8, ... first (the group of the smallest number comes first
    // at every join), each group a block.
    const std::vector<int>& order = form->ChartData().order;
    for (int block = 0; block < 4; ++block) {
        std::set<int> remainders;
        for (int k = 0; k < 10; ++k) {
            remainders.insert(order[static_cast<std::size_t>(block * 10 + k)] % 4);
        }
        EXPECT_EQ(remainders.size(), 1u) << block;
    }
}

TEST_F(DistanceWindow, PrintsTheChartUnderAHeadingOrSaysThePrinterIsNotReady) {
    Open();
    static QString pdf;
    QTemporaryDir dir;
    pdf = dir.filePath("distanzen.pdf");
    platform::SetPrinterFactory([] { return platform::MakePdfPrinter(pdf); });
    form->PrintButton->click();
    platform::SetPrinterFactory(nullptr);
    EXPECT_TRUE(responder.messages.empty());
    EXPECT_TRUE(test::PageText(pdf).contains("Abstände der Begriffe – Anna Beispiel, Testdatum: 15.12.2026"))
        << test::PageText(pdf).toStdString();

    platform::SetPrinterFactory(
        []() -> std::unique_ptr<platform::Printer> { throw platform::PrinterError("kein Drucker"); });
    form->PrintButton->click();
    platform::SetPrinterFactory(nullptr);
    EXPECT_EQ(responder.Texts(), QStringList{"Ist der Drucker aktiv ?"});
    ExpectGroupsAreBlocksOfRows(); // drawn again
}

} // namespace
