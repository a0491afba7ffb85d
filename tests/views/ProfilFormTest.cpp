// The profile chart: its geometry, what it draws for a case, and printing it.
#include "views/profilForm.h"

#include "GuiTest.h"
#include "case/CaseState.h"
#include "platform/Printer.h"
#include "platform/Surface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "PrintQueue.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korva;
using cases::ResetCaseState;
namespace pf = korva::platform;

namespace {

struct CaseSpec {
    std::vector<std::string> scales;
    std::vector<std::vector<int>> ratings; // one row per concept, one value per scale
    std::string name = "Muster";
};

void LoadCase(const CaseSpec& sample) {
    ResetCaseState();
    CaseData->Name = sample.name;
    CaseData->ScaleCount = static_cast<std::uint8_t>(sample.scales.size());
    CaseData->ConceptCount = static_cast<std::uint8_t>(sample.ratings.size());
    for (int s = 1; s <= CaseData->ScaleCount; ++s) {
        CaseData->ScaleNames[s] = sample.scales[static_cast<std::size_t>(s - 1)];
    }
    for (int c = 1; c <= CaseData->ConceptCount; ++c) {
        CaseData->ConceptNames[c] = "BEGRIFF " + std::to_string(c);
        for (int s = 1; s <= CaseData->ScaleCount; ++s) {
            CaseData->Ratings[c][s] = static_cast<std::uint8_t>(
                sample.ratings[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(s - 1)]);
        }
    }
}

std::vector<std::string> TenScales() {
    return {"LUSTIG-TRAURIG", "GUT-SCHLECHT", "STARK-SCHWACH", "SCHÖN-HÄSSLICH", "WARM-KALT",
            "AKTIV-PASSIV",   "HART-WEICH",   "LAUT-LEISE",    "NAH-FERN",       "KLAR-TRÜB"};
}

// The smallest rectangle holding every pixel of the colour in the region (null when there is none).
QRect BoundsOf(const QImage& img, const QColor& color, QRect region = {}) {
    if (region.isNull()) {
        region = img.rect();
    }
    region &= img.rect();
    QRect r;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (img.pixelColor(x, y) == color) {
                r |= QRect(x, y, 1, 1);
            }
        }
    }
    return r;
}

// Pixels of text: anything dark enough to be a glyph.
QRect InkBounds(const QImage& img, QRect region) {
    region &= img.rect();
    QRect r;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (qGray(img.pixel(x, y)) < 160) {
                r |= QRect(x, y, 1, 1);
            }
        }
    }
    return r;
}

// Width of a text in the chart's label font.
int LabelWidth(const QString& text) {
    QImage scratch(10, 10, QImage::Format_RGB32);
    pf::Canvas cv(&scratch);
    cv.SetFont(QStringLiteral("Times New Roman"), 8, Qt::black);
    return cv.TextWidth(text);
}
int LabelHeight() {
    QImage scratch(10, 10, QImage::Format_RGB32);
    pf::Canvas cv(&scratch);
    cv.SetFont(QStringLiteral("Times New Roman"), 8, Qt::black);
    return cv.TextHeight(QStringLiteral("X"));
}

// The screen is the offscreen platform's own, 800 x 800.
class ProfilFormTest : public test::GuiTest {
protected:
    ProfilFormTest() : GuiTest(QSize(800, 800)) {}

    void SetUp() override {
        GuiTest::SetUp();
        form = &Install(profilForm);
    }
    void TearDown() override {
        GuiTest::TearDown();
        pf::SetPrinterFactory(nullptr);
    }

    // The window with a 1000 x 700 client area, activated as the program activates it.
    QImage Draw(const CaseSpec& sample) {
        LoadCase(sample);
        form->resize(1000, 700);
        form->FormActivate();
        return form->surface->image();
    }

    TprofilForm* form = nullptr;
};

TEST(ProfileGeometry, PrintRegions) {
    EXPECT_EQ(ProfilePrintSource(1000, 700, 33), QRect(QPoint(0, 38), QPoint(999, 671)));
    EXPECT_EQ(ProfilePrintTarget(4800), QRect(QPoint(10, 30), QPoint(4699, 4599)));
}

TEST_F(ProfilFormTest, ActivationSetsTitleAndCaptions) {
    LoadCase({{"A-B"}, {{10}}, "Erika Muster"});
    form->FormActivate();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("GELADENER FALL : Erika Muster"));
    EXPECT_EQ(form->endButton->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(form->printButton->text(), QStringLiteral("Grafik drucken"));
    EXPECT_EQ(form->endButton->geometry(), QRect(7, 2, 112, 29));
    EXPECT_EQ(form->printButton->geometry(), QRect(133, 2, 114, 29));
    EXPECT_EQ(form->endButton->font().pixelSize(), 13);
    EXPECT_EQ(form->Panel1->height(), TprofilForm::BarHeight);
    EXPECT_EQ(form->Panel1->palette().color(QPalette::Window), QColor(128, 128, 128));
}

TEST_F(ProfilFormTest, WorkedGeometryInThePixels) {
    // Concept 1 alternates 33 and 50; concept 2 stays at 0, on the left axis.
    std::vector<int> zigzag;
    for (int s = 1; s <= 10; ++s) {
        zigzag.push_back(s % 2 == 1 ? 33 : 50);
    }
    const QImage img = Draw({TenScales(), {zigzag, std::vector<int>(10, 0)}});
    ASSERT_EQ(img.size(), QSize(1000, 700));
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);

    // The axes: black, two pixels wide, from the top row to the bottom (end excluded). Concept 2 is
    // drawn over the left one, which stays black beside it and below the last row.
    EXPECT_EQ(BoundsOf(img, black, QRect(747, 0, 7, 700)), QRect(QPoint(749, 53), QPoint(750, 665)));
    EXPECT_EQ(BoundsOf(img, black, QRect(247, 0, 7, 700)), QRect(QPoint(249, 53), QPoint(250, 665)));
    // Concept 2 (green) lies on the left axis from row 1 to row 10.
    EXPECT_EQ(BoundsOf(img, QColor(0, 128, 0)), QRect(QPoint(250, 53), QPoint(250, 601)));

    // Concept 1 (blue) turns at x 415 on odd rows and x 500 on even rows.
    const QColor blue(0, 0, 255);
    // Where two segments meet the rasteriser may start the next one a pixel aside.
    for (int s = 1; s <= 9; ++s) {
        const int y = 53 + (s - 1) * 61;
        const int x = s % 2 == 1 ? 415 : 500;
        const QRect turn = BoundsOf(img, blue, QRect(0, y, 1000, 1));
        ASSERT_FALSE(turn.isNull()) << "row " << s;
        EXPECT_LE(qMin(qAbs(turn.left() - x), qAbs(turn.right() - x)), 1) << "row " << s;
    }
    const QRect line = BoundsOf(img, blue);
    EXPECT_EQ(line.left(), 415);
    EXPECT_EQ(line.top(), 53);
    EXPECT_GE(line.right(), 499);
    EXPECT_LE(line.right(), 500);
    EXPECT_GE(line.bottom(), 601); // the last row is y 602; the line's end point is left out
    EXPECT_LE(line.bottom(), 602);

    // The middle line is dotted: black and white alternate along x 500 between the rows.
    int blackCount = 0;
    int whiteCount = 0;
    for (int y = 120; y < 170; ++y) {
        blackCount += img.pixelColor(500, y) == black ? 1 : 0;
        whiteCount += img.pixelColor(500, y) == white ? 1 : 0;
    }
    EXPECT_EQ(blackCount + whiteCount, 50);
    EXPECT_NEAR(blackCount, 25, 2);
    EXPECT_EQ(BoundsOf(img, black, QRect(495, 0, 11, 700)).top(), 53);
    EXPECT_EQ(BoundsOf(img, black, QRect(495, 0, 11, 700)).bottom(), 665);

    // Above the first row (under the bar) the surface is plain white.
    int notWhite = 0;
    for (int y = 0; y < 53; ++y) {
        for (int x = 0; x < 1000; ++x) {
            notWhite += img.pixelColor(x, y) != white ? 1 : 0;
        }
    }
    EXPECT_EQ(notWhite, 0);
}

TEST_F(ProfilFormTest, PoleLabelsSitOnTheRowsAndTheLeftOnesAreAligned) {
    const std::vector<std::string> scales = {"A-KURZ", "SEHR LANGER POL-X", "MITTEL-Y"};
    const QImage img = Draw({scales, {{0, 0, 0}}});
    const charts::ProfileGeometry& g = form->Geometry();
    const int h = LabelHeight();
    const int maxLeft = LabelWidth(QStringLiteral("SEHR LANGER POL"));
    const int xLabelL = g.xL - maxLeft - 10;
    ASSERT_EQ(g.LeftLabelX(maxLeft), xLabelL);

    for (int s = 1; s <= 3; ++s) {
        const QRect left = InkBounds(img, QRect(0, g.RowY(s), g.xL - 2, h));
        const QRect right = InkBounds(img, QRect(g.xR + 2, g.RowY(s), 1000 - g.xR - 2, h));
        ASSERT_FALSE(left.isNull()) << "row " << s;
        ASSERT_FALSE(right.isNull()) << "row " << s;
        EXPECT_NEAR(left.left(), xLabelL, 2) << "left labels start in one column, row " << s;
        EXPECT_LE(left.right(), g.xL - 10) << "row " << s;
        EXPECT_NEAR(right.left(), g.xR + 10, 2) << "row " << s;
        EXPECT_GE(left.top(), g.RowY(s)); // the row's y is the top of the text
    }
    // The longest left label ends right before the 10-pixel gap.
    EXPECT_NEAR(InkBounds(img, QRect(0, g.RowY(2), g.xL - 2, h)).right(), g.xL - 10, 2);
}

TEST_F(ProfilFormTest, SingleScaleShowsAxesAndLabelsButNoConceptLine) {
    const QImage img = Draw({{"LUSTIG-TRAURIG"}, {{20}, {80}, {50}}});
    const charts::ProfileGeometry& g = form->Geometry();
    EXPECT_EQ(g.step, (666 - 53) / 1);
    for (const QColor& c : charts::ProfileColors) {
        EXPECT_TRUE(BoundsOf(img, c).isNull()) << c.name().toStdString();
    }
    EXPECT_FALSE(BoundsOf(img, Qt::black, QRect(g.xL - 1, g.top, 2, 10)).isNull());
    EXPECT_FALSE(BoundsOf(img, Qt::black, QRect(g.xR - 1, g.top, 2, 10)).isNull());
    EXPECT_FALSE(BoundsOf(img, Qt::black, QRect(g.CX, g.top, 1, 10)).isNull());
    EXPECT_FALSE(InkBounds(img, QRect(0, g.top, g.xL - 2, LabelHeight())).isNull());
    EXPECT_FALSE(InkBounds(img, QRect(g.xR + 2, g.top, 1000 - g.xR - 2, LabelHeight())).isNull());
}

TEST_F(ProfilFormTest, ConceptColoursCycleEveryEight) {
    // Concept c at rating 10 c on both scales: a vertical line in its own column.
    CaseSpec sample{{"A-B", "C-D"}, {}};
    for (int c = 1; c <= 9; ++c) {
        sample.ratings.push_back({10 * c, 10 * c});
    }
    const QImage img = Draw(sample);
    const charts::ProfileGeometry& g = form->Geometry();
    const QColor expected[] = {{0, 0, 255},   {0, 128, 0}, {0, 0, 128}, {0, 255, 0}, {255, 0, 255},
                               {0, 255, 255}, {128, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    for (int c = 1; c <= 9; ++c) {
        EXPECT_EQ(img.pixelColor(g.RatingX(10 * c), g.top + 10), expected[c - 1]) << "concept " << c;
        EXPECT_EQ(charts::ProfileColor(c), expected[c - 1]) << "concept " << c;
    }
}

TEST_F(ProfilFormTest, LaterConceptsAreDrawnOverEarlierOnes) {
    const QImage img = Draw({{"A-B", "C-D"}, {{40, 40}, {40, 40}}});
    EXPECT_EQ(img.pixelColor(form->Geometry().RatingX(40), form->Geometry().top + 5), QColor(0, 128, 0));
}

TEST_F(ProfilFormTest, ScaleWithoutHyphenHasNothingOnTheLeft) {
    const QImage img = Draw({{"LUSTIG-TRAURIG", "RUHIG"}, {{50, 50}}});
    const charts::ProfileGeometry& g = form->Geometry();
    const int h = LabelHeight();
    EXPECT_FALSE(InkBounds(img, QRect(0, g.RowY(1), g.xL - 2, h)).isNull());
    EXPECT_TRUE(InkBounds(img, QRect(0, g.RowY(2), g.xL - 2, h)).isNull());
    const QRect right = InkBounds(img, QRect(g.xR + 2, g.RowY(2), 1000 - g.xR - 2, h));
    ASSERT_FALSE(right.isNull());
    // The whole text stands on the right.
    EXPECT_NEAR(right.width(), LabelWidth(QStringLiteral("RUHIG")), 3);
}

TEST_F(ProfilFormTest, CaseWithoutScalesDrawsOnlyTheAxes) {
    const QImage img = Draw({{}, {{}, {}}});
    const charts::ProfileGeometry& g = form->Geometry();
    EXPECT_EQ(g.step, 0);
    EXPECT_EQ(BoundsOf(img, Qt::black, QRect(g.xR - 3, 0, 7, 700)), QRect(QPoint(g.xR - 1, 53), QPoint(g.xR, 665)));
    for (const QColor& c : charts::ProfileColors) {
        EXPECT_TRUE(BoundsOf(img, c).isNull());
    }
    EXPECT_TRUE(InkBounds(img, QRect(0, 0, g.xL - 2, 700)).isNull());
    EXPECT_TRUE(InkBounds(img, QRect(g.xR + 2, 0, 1000 - g.xR - 2, 700)).isNull());
}

TEST_F(ProfilFormTest, ReactivationRedrawsTheCurrentRecord) {
    Draw({{"A-B", "C-D"}, {{10, 10}}});
    CaseData->Ratings[1][1] = 90;
    CaseData->Ratings[1][2] = 90;
    form->FormActivate();
    const QImage img = form->surface->image();
    const charts::ProfileGeometry& g = form->Geometry();
    EXPECT_EQ(img.pixelColor(g.RatingX(90), g.top + 5), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(g.RatingX(10), g.top + 5), QColor(255, 255, 255));
}

TEST_F(ProfilFormTest, EndButtonClosesTheWindow) {
    LoadCase({{"A-B"}, {{10}}});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTest::mouseClick(form->endButton, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

// --- Printing ---

class FailingPrinter : public pf::Printer {
public:
    void BeginDoc(const QString&) override { throw pf::PrinterError("kein Drucker"); }
    int PageWidth() const override { return 0; }
    int PageHeight() const override { return 0; }
    pf::Canvas& PageCanvas() override { throw pf::PrinterError("kein Drucker"); }
    void NewPage() override {}
    void EndDoc() override {}
};

QString g_pdfPath;

// A page holds the chart when concept 1 (blue) and concept 8 (red) show as long vertical lines, left
// and right of the page's middle, in the target's part of the page (its upper three quarters).
void ExpectChartOnPage(const QImage& page) {
    ASSERT_FALSE(page.isNull());
    // The renderer smooths the thin lines, so the colours are matched loosely (navy and maroon excluded).
    auto bright = [](int main, int other1, int other2) { return main > 200 && other1 < 160 && other2 < 160; };
    QRect blue;
    QRect red;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (bright(qBlue(p), qRed(p), qGreen(p))) {
                blue |= QRect(x, y, 1, 1);
            }
            if (bright(qRed(p), qGreen(p), qBlue(p))) {
                red |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(blue.isNull());
    ASSERT_FALSE(red.isNull());
    // Concept 1 stays at 20, concept 8 at 80: left and right of the page's middle.
    EXPECT_LT(blue.center().x(), page.width() / 2);
    EXPECT_GT(red.center().x(), page.width() / 2);
    EXPECT_LT(blue.bottom(), page.height() * 3 / 4);
    EXPECT_GT(blue.height(), page.height() / 4);
    EXPECT_GT(red.height(), page.height() / 4);
}

CaseSpec PrintCase(const std::string& name) {
    CaseSpec sample{{"LUSTIG-TRAURIG", "GUT-SCHLECHT", "STARK-SCHWACH"}, {}, name};
    for (int c = 1; c <= 8; ++c) {
        const int r = c == 1 ? 20 : c == 8 ? 80 : 50;
        sample.ratings.push_back({r, r, r});
    }
    return sample;
}

TEST_F(ProfilFormTest, PrintingWithNoPrinterSaysSoAndKeepsTheChart) {
    pf::SetPrinterFactory([]() -> std::unique_ptr<pf::Printer> { return std::make_unique<FailingPrinter>(); });
    LoadCase(PrintCase("Muster"));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->FormActivate();
    const QImage before = form->surface->image().copy();

    // While the box is open it covers part of the chart.
    responder.onMessage = [this](const pf::MessageRequest&) {
        form->surface->canvas().SetBrushColor(Qt::darkGray);
        form->surface->canvas().FillRect(100, 100, 600, 400);
    };
    QTest::mouseClick(form->printButton, Qt::LeftButton);

    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].type, pf::MessageType::Plain);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Ist der Drucker aktiv ?"));
    EXPECT_EQ(responder.messages[0].buttons, pf::ButtonsOk);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->surface->image(), before);
}

TEST_F(ProfilFormTest, PrintsOnePageIntoAPdfFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    g_pdfPath = dir.filePath(QStringLiteral("profil.pdf"));
    pf::SetPrinterFactory([]() { return pf::MakePdfPrinter(g_pdfPath); });
    Draw(PrintCase("Muster"));
    const QImage before = form->surface->image().copy();

    form->printButtonClick();

    EXPECT_TRUE(responder.messages.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(g_pdfPath));
    const std::optional<int> pages = test::PageCount(g_pdfPath);
    if (pages) {
        EXPECT_EQ(*pages, 1);
    }
    const QImage page = test::RenderFirstPage(g_pdfPath, dir.path(), 150);
    if (page.isNull()) {
        GTEST_SKIP() << "pdftoppm is not installed; the page's content is not checked";
    }
    ExpectChartOnPage(page);
    EXPECT_EQ(form->surface->image(), before);
}

// Where the PDF print queue puts its files: the queue script knows; cups-pdf's usual folders otherwise.
QStringList QueueOutputDirs() {
    QStringList dirs;
    const QString script = QStringLiteral(KORVA_SOURCE_DIR) + QStringLiteral("/scripts/print-queue");
    if (QFileInfo(script).isExecutable()) {
        QProcess p;
        p.start(script, {QStringLiteral("dir")});
        if (p.waitForFinished(10000) && p.exitCode() == 0) {
            dirs << QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        }
    }
    dirs << QDir::homePath() + QStringLiteral("/PDF") << QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
    return dirs;
}

QStringList PdfsNamed(const QString& token) {
    QStringList found;
    for (const QString& d : QueueOutputDirs()) {
        for (const QFileInfo& f : QDir(d).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
            if (f.fileName().contains(token)) {
                found << f.absoluteFilePath();
            }
        }
    }
    found.removeDuplicates();
    return found;
}

TEST_F(ProfilFormTest, PrintsOnePageToThePdfQueue) {
    if (QPrinterInfo::defaultPrinterName().isEmpty()) {
        GTEST_SKIP() << "no printer is named (scripts/test names its PDF queue in PRINTER and LPDEST)";
    }
    // The job's title carries the participant's name; a token of letters and digits survives the
    // queue's renaming of the file.
    const QString token = QStringLiteral("PROFILQ%1").arg(QCoreApplication::applicationPid());
    for (const QString& old : PdfsNamed(token)) {
        QFile::remove(old);
    }
    pf::SetPrinterFactory([]() { return pf::MakeSystemPrinter(); });
    Draw(PrintCase(token.toStdString()));

    form->printButtonClick();
    ASSERT_TRUE(responder.messages.isEmpty()) << responder.messages[0].text.toStdString();

    const QStringList files = test::WaitForPrintedFiles([&] { return PdfsNamed(token); }, QString(), 90000);
    ASSERT_EQ(files.size(), 1) << "no PDF from the queue in " << QueueOutputDirs().join(", ").toStdString();
    const std::optional<int> pages = test::PageCount(files[0]);
    if (pages) {
        EXPECT_EQ(*pages, 1);
    }
    QTemporaryDir dir;
    const QImage page = test::RenderFirstPage(files[0], dir.path(), 150);
    QFile::remove(files[0]);
    if (page.isNull()) {
        GTEST_SKIP() << "pdftoppm is not installed; the page's content is not checked";
    }
    ExpectChartOnPage(page);
}

} // namespace
