// The factor-space chart window: what it draws for a case, its controls, and printing.
#include "views/fasForm.h"

#include "GuiTest.h"
#include "analysis/Fanal.h"
#include "case/CaseState.h"
#include "charts/FasGeometry.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/Surface.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "PrintQueue.h"

#include <optional>
#include <stdexcept>

using namespace korva;
using cases::ResetCaseState;
namespace pf = korva::platform;
namespace geo = korva::FasGeometry;

namespace {

const QColor White(255, 255, 255);
const QColor Blue(0, 0, 255);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

// The worked example: three scales, the concept MUTTER at (0.8, -0.5, 1.2) and VATER at -1.6 on
// factor 1, so that the axes reach to 1.6.
void LoadWorkedCase() {
    ResetCaseState();
    CaseData->Name = "Muster";
    CaseData->ScaleCount = 3;
    CaseData->ConceptCount = 2;
    CaseData->ScaleNames[1] = "LUSTIG-TRAURIG";
    CaseData->ScaleNames[2] = "GUT-SCHLECHT";
    CaseData->ScaleNames[3] = "STARK-SCHWACH";
    CaseData->ConceptNames[1] = "MUTTER";
    CaseData->ConceptNames[2] = "VATER";
    const double loadings[3][3] = {{0.9, -0.7, 0.3}, {0.1, 0.8, -0.55}, {-0.6, 0.2, 0.6}};
    for (int k = 1; k <= 3; ++k) {
        for (int s = 1; s <= 3; ++s) {
            Fanal::Loadings[k][s] = loadings[k - 1][s - 1];
        }
    }
    Fanal::FactorScores[1][1] = 0.8;
    Fanal::FactorScores[1][2] = -0.5;
    Fanal::FactorScores[1][3] = 1.2;
    Fanal::FactorScores[2][1] = -1.6;
    ResultsReady = true;
}

int Count(const QImage& img, QRect region, const QColor& color) {
    region &= img.rect();
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            n += img.pixelColor(x, y) == color ? 1 : 0;
        }
    }
    return n;
}

bool Near(const QImage& img, QPoint p, const QColor& color, int radius = 1) {
    return Count(img, QRect(p.x() - radius, p.y() - radius, 2 * radius + 1, 2 * radius + 1), color) > 0;
}

bool HasInk(const QImage& img, QRect region) {
    region &= img.rect();
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (img.pixelColor(x, y) != White) {
                return true;
            }
        }
    }
    return false;
}

bool AllGrey(const QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() != c.green() || c.green() != c.blue()) {
                return false;
            }
        }
    }
    return true;
}

// Whether the picture shows `text` at (x, y) exactly as opaque text on white draws it, over its
// width and the given number of rows (labels stack 11 pixels apart, so a lower one may cover the
// bottom of the one above it; 0 rows = the whole text height).
::testing::AssertionResult ShowsText(const QImage& img, QPoint at, const QString& text, const QString& font, int size,
                                     const QColor& color, int rows = 0) {
    QImage ref(img.size(), img.format());
    ref.fill(White);
    pf::Canvas canvas(&ref);
    canvas.SetBrushColor(White);
    canvas.SetFont(font, size, color);
    canvas.TextOut(at.x(), at.y(), text);
    const int width = canvas.TextWidth(text);
    const int height = rows > 0 ? rows : canvas.TextHeight(text);
    canvas.Flush();
    for (int y = at.y(); y < at.y() + height; ++y) {
        for (int x = at.x(); x < at.x() + width; ++x) {
            if (img.pixel(x, y) != ref.pixel(x, y)) {
                return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" at (" << at.x() << ", "
                                                     << at.y() << ") differs at (" << x << ", " << y << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The dotted vertical from the foot point F up to P: drawn from F (the painter may leave out F itself,
// as it leaves out one end of every line) and nothing below it.
bool VerticalFrom(const QImage& img, QPoint f, const QColor& color) {
    const bool atF = img.pixelColor(f) == color || img.pixelColor(f.x(), f.y() - 1) == color;
    return atF && Count(img, QRect(f.x(), f.y() + 1, 1, 10), color) == 0;
}

const QString Label = QStringLiteral("Times New Roman");
const QString Name = QStringLiteral("Small Fonts");

// The screen is as large as the client areas the tests give the window.
class FasFormTest : public test::GuiTest {
protected:
    FasFormTest() : GuiTest(QSize(1000, 733)) {}

    void SetUp() override {
        GuiTest::SetUp();
        LoadWorkedCase();
        FasUnit::SatLimit = 0.5;
        form = &Install(fasForm);
    }
    void TearDown() override {
        GuiTest::TearDown();
        pf::SetPrinterFactory(nullptr);
    }

    // Activated as the program activates it, with a client area of the given size.
    QImage Activate(int width = 1000, int height = 733) {
        form->resize(width, height);
        form->FormActivate();
        return form->surface->image();
    }

    // Shown on the screen, so that mouse and keyboard reach its controls.
    void ShowWindow() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        form->FormActivate();
    }

    // A mark on the picture that only a redraw removes.
    void Scribble() {
        pf::Canvas& c = form->surface->canvas();
        c.SetBrushColor(QColor(10, 20, 30));
        c.FillRect(form->width() - 50, form->height() - 40, form->width() - 40, form->height() - 30);
        c.SetBrushColor(White);
    }
    bool Scribbled() { return form->surface->pixel(form->width() - 45, form->height() - 35) == QColor(10, 20, 30); }

    TfasForm* form = nullptr;
};

TEST_F(FasFormTest, SetUpOnActivation) {
    FasUnit::SatLimit = 0.456;
    form->pojemChBx->setChecked(false); // the check boxes keep what the user left
    Activate();
    EXPECT_EQ(form->windowTitle(), "GELADENER FALL : Muster");
    EXPECT_EQ(form->Button1->text(), QString::fromUtf8("Schließen"));
    EXPECT_EQ(form->printButton->text(), "Grafik drucken");
    EXPECT_EQ(form->rotateButton->text(), "L+ Drehen R-");
    EXPECT_EQ(form->Label2->text(), "Begriffe");
    EXPECT_EQ(form->Label4->text(), "Farbe");
    EXPECT_FALSE(form->pojemChBx->isChecked());
    EXPECT_TRUE(form->farbeChBx->isChecked());

    EXPECT_EQ(FasUnit::ChartView.CenterX, 500);
    EXPECT_EQ(FasUnit::ChartView.CenterY, 350);
    EXPECT_EQ(FasUnit::AngleDeg, 30);
    EXPECT_DOUBLE_EQ(FasUnit::ChartView.AxisHalfX, 450);
    EXPECT_DOUBLE_EQ(FasUnit::ChartView.AxisHalfY, 245);
    EXPECT_DOUBLE_EQ(FasUnit::ChartView.TiltRatio, 245.0 / 450.0);
    EXPECT_DOUBLE_EQ(FasUnit::AngleRad, 30 * 0.017452983);

    // The limit is shown with two decimals and read back as its own rounding.
    EXPECT_EQ(form->limitEdit->text(), "0.46");
    EXPECT_DOUBLE_EQ(FasUnit::SatLimit, 0.46);

    // Zoom from half to twice the largest factor-1 score; setting it up did not zoom again.
    EXPECT_DOUBLE_EQ(FasUnit::AxisRange, 1.6);
    EXPECT_EQ(form->TrackBar->minimum(), 80);
    EXPECT_EQ(form->TrackBar->maximum(), 320);
    EXPECT_EQ(form->TrackBar->value(), 160);
    EXPECT_TRUE(form->TrackBar->isEnabled());
    EXPECT_EQ(form->TrackBar->toolTip(), QString::fromUtf8("Größe der Grafik  ändern"));
    EXPECT_TRUE(responder.messages.isEmpty());
}

TEST_F(FasFormTest, SetUpDoesNotZoomThroughTheTrackBar) {
    // A track-bar change would round the range to hundredths.
    Fanal::FactorScores[2][1] = -1.234;
    Activate();
    EXPECT_DOUBLE_EQ(FasUnit::AxisRange, 1.234);
    EXPECT_EQ(form->TrackBar->value(), 123);
}

TEST_F(FasFormTest, WorkedExampleInThePixels) {
    const QImage img = Activate();

    // Factor-1 axis in blue from (889, 227) to (110, 472), nothing beyond its ends.
    EXPECT_TRUE(Near(img, {889, 227}, Blue));
    EXPECT_TRUE(Near(img, {111, 471}, Blue));
    EXPECT_TRUE(Near(img, {305, 411}, Blue));
    EXPECT_FALSE(Near(img, {894, 225}, Blue, 1));
    // Factor-2 axis in green from (275, 137) to (724, 562).
    EXPECT_TRUE(Near(img, {275, 137}, Green));
    EXPECT_TRUE(Near(img, {723, 561}, Green));
    EXPECT_TRUE(Near(img, {387, 243}, Green));
    EXPECT_FALSE(Near(img, {271, 133}, Green, 1));
    EXPECT_FALSE(Near(img, {729, 567}, Green, 1));

    // MUTTER: dotted guide lines A1 -> F in blue, A2 -> F in green, F -> P in red, straight up.
    EXPECT_TRUE(VerticalFrom(img, {765, 355}, Red));
    EXPECT_TRUE(Near(img, {(694 + 765) / 2, (288 + 355) / 2}, Blue, 2));
    EXPECT_TRUE(Near(img, {(570 + 765) / 2, (416 + 355) / 2}, Green, 2));
    const int vertical = Count(img, QRect(765, 161, 1, 194), Red);
    EXPECT_GT(vertical, 194 / 3);
    EXPECT_LT(vertical, 194); // dotted
    EXPECT_EQ(Count(img, QRect(755, 161, 10, 194), Red) + Count(img, QRect(766, 161, 10, 194), Red), 0);
    // The circle around P (765, 158) within its box (763, 156)-(767, 160), its name at (767, 158).
    EXPECT_GT(Count(img, QRect(763, 156, 4, 4), Red), 0);
    EXPECT_EQ(Count(img, QRect(755, 140, 20, 15), Red), 0);
    EXPECT_TRUE(ShowsText(img, {767, 158}, "MUTTER", Name, 6, Qt::black));

    // Pole labels at the limit 0.5, strongest first. Factor 1: LUSTIG-TRAURIG (0.9), then
    // GUT-SCHLECHT (-0.7, poles exchanged); STARK-SCHWACH (0.3) stays off.
    EXPECT_TRUE(ShowsText(img, {110, 489}, "LUSTIG", Label, 8, Blue, 11));
    EXPECT_TRUE(ShowsText(img, {889, 210}, "TRAURIG", Label, 8, Blue, 11));
    EXPECT_TRUE(ShowsText(img, {110, 500}, "SCHLECHT", Label, 8, Blue));
    EXPECT_TRUE(ShowsText(img, {889, 221}, "GUT", Label, 8, Blue));
    EXPECT_FALSE(HasInk(img, QRect(110, 511, 60, 11)));
    // Factor 2: GUT-SCHLECHT (0.8), STARK-SCHWACH (-0.55).
    EXPECT_TRUE(ShowsText(img, {275, 107}, "GUT", Label, 8, Green, 11));
    EXPECT_TRUE(ShowsText(img, {724, 592}, "SCHLECHT", Label, 8, Green, 11));
    EXPECT_TRUE(ShowsText(img, {275, 118}, "SCHWACH", Label, 8, Green));
    EXPECT_TRUE(ShowsText(img, {724, 603}, "STARK", Label, 8, Green));
    // Factor 3: -0.6 and 0.6 tie, so scale 1 comes before scale 3; the first label sits 11 down.
    EXPECT_TRUE(ShowsText(img, {505, 81}, "TRAURIG", Label, 8, Red, 11));
    EXPECT_TRUE(ShowsText(img, {505, 571}, "LUSTIG", Label, 8, Red, 11));
    EXPECT_TRUE(ShowsText(img, {505, 92}, "STARK", Label, 8, Red));
    EXPECT_TRUE(ShowsText(img, {505, 582}, "SCHWACH", Label, 8, Red));
    EXPECT_FALSE(HasInk(img, QRect(505, 70, 60, 11)));

    // The last factor sorted leaves its order behind.
    EXPECT_EQ(Fanal::ScaleOrder[1], 1);
    EXPECT_EQ(Fanal::ScaleOrder[2], 3);
    EXPECT_EQ(Fanal::ScaleOrder[3], 2);
}

TEST_F(FasFormTest, LabelsFollowTheLimit) {
    // Limit 0: every scale labels both ends of all three axes, each once.
    FasUnit::SatLimit = 0;
    QImage img = Activate();
    EXPECT_TRUE(ShowsText(img, {110, 511}, "STARK", Label, 8, Blue));
    EXPECT_TRUE(ShowsText(img, {889, 232}, "SCHWACH", Label, 8, Blue));
    EXPECT_TRUE(ShowsText(img, {275, 129}, "LUSTIG", Label, 8, Green));
    EXPECT_TRUE(ShowsText(img, {724, 614}, "TRAURIG", Label, 8, Green));
    EXPECT_TRUE(ShowsText(img, {505, 103}, "GUT", Label, 8, Red));
    EXPECT_TRUE(ShowsText(img, {505, 593}, "SCHLECHT", Label, 8, Red));
    EXPECT_FALSE(HasInk(img, QRect(110, 524, 70, 11)));
    EXPECT_FALSE(HasInk(img, QRect(505, 606, 70, 11)));

    // Above every loading: no axis is labelled.
    form->limitEdit->setText("0.95");
    img = Activate();
    const geo::View v = geo::MakeView(1000, 733, 33, 30);
    for (int factor = 1; factor <= 3; ++factor) {
        for (bool first : {true, false}) {
            const QPoint at = geo::LabelPosition(v, factor, first, 1);
            EXPECT_FALSE(HasInk(img, QRect(at, QSize(40, 9)))) << factor << first;
        }
    }
}

TEST_F(FasFormTest, ColourAndNamesSwitchOff) {
    form->farbeChBx->setChecked(false);
    QImage img = Activate();
    EXPECT_TRUE(AllGrey(img)); // every line, label and circle in black
    EXPECT_TRUE(ShowsText(img, {110, 489}, "LUSTIG", Label, 8, Qt::black, 11));
    EXPECT_TRUE(ShowsText(img, {505, 81}, "TRAURIG", Label, 8, Qt::black, 11));
    EXPECT_TRUE(VerticalFrom(img, {765, 355}, Qt::black));

    // Names off: the guide lines and circles stay, the name goes.
    form->farbeChBx->setChecked(true);
    form->pojemChBx->setChecked(false);
    form->PojemChBxClick();
    img = form->surface->image();
    EXPECT_TRUE(VerticalFrom(img, {765, 355}, Red));
    EXPECT_GT(Count(img, QRect(763, 156, 4, 4), Red), 0);
    EXPECT_FALSE(HasInk(img, QRect(768, 158, 40, 8)));
}

TEST_F(FasFormTest, RotationByMouseButton) {
    ShowWindow();
    EXPECT_EQ(FasUnit::AngleDeg, 30);
    QTest::mouseClick(form->rotateButton, Qt::RightButton);
    EXPECT_EQ(FasUnit::AngleDeg, 40);
    QTest::mouseClick(form->rotateButton, Qt::LeftButton);
    QTest::mouseClick(form->rotateButton, Qt::LeftButton);
    EXPECT_EQ(FasUnit::AngleDeg, 20);

    FasUnit::AngleDeg = 350;
    QTest::mouseClick(form->rotateButton, Qt::RightButton);
    EXPECT_EQ(FasUnit::AngleDeg, 0);
    // The picture follows: at 0 degrees the factor-1 axis lies level through the origin.
    const int y = FasUnit::ChartView.CenterY;
    EXPECT_TRUE(Near(form->surface->image(), {FasUnit::ChartView.CenterX + 300, y}, Blue));
    QTest::mouseClick(form->rotateButton, Qt::LeftButton);
    EXPECT_EQ(FasUnit::AngleDeg, 350);

    // The middle button redraws without turning.
    Scribble();
    QTest::mouseClick(form->rotateButton, Qt::MiddleButton);
    EXPECT_EQ(FasUnit::AngleDeg, 350);
    EXPECT_FALSE(Scribbled());

    // The keyboard does not turn it.
    form->rotateButton->setFocus();
    QTest::keyClick(form->rotateButton, Qt::Key_Space);
    QTest::keyClick(form->rotateButton, Qt::Key_Return);
    EXPECT_EQ(FasUnit::AngleDeg, 350);
    // Released away from the button: nothing.
    QTest::mousePress(form->rotateButton, Qt::RightButton);
    QTest::mouseRelease(form->rotateButton, Qt::RightButton, {}, QPoint(-20, 5));
    EXPECT_EQ(FasUnit::AngleDeg, 350);
}

TEST_F(FasFormTest, ShownMaximisedAndActivatedByTheSystem) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->windowTitle(), "GELADENER FALL : Muster");
    EXPECT_EQ(form->surface->geometry(), form->rect());
    EXPECT_EQ(form->Panel1->geometry(), QRect(0, 0, form->width(), 33));
    EXPECT_EQ(form->surface->image().size(), form->size());
    // The close button ends the modal run.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FasFormTest, Zoom) {
    Activate();
    form->TrackBar->setValue(320); // twice the range: half the size
    EXPECT_DOUBLE_EQ(FasUnit::AxisRange, 3.2);
    const geo::View v = geo::MakeView(1000, 733, 33, 30);
    const geo::PixelScales s = geo::ScalesFor(v, 3.2);
    const geo::ConceptMark m = geo::MarkConcept(v, 0.8 * s.plane, -0.5 * s.plane, 1.2 * s.height);
    const QImage img = form->surface->image();
    EXPECT_TRUE(VerticalFrom(img, m.F, Red));
    EXPECT_TRUE(ShowsText(img, m.name, "MUTTER", Name, 6, Qt::black));
    EXPECT_EQ(Count(img, QRect(765, 200, 1, 150), Red), 0); // the old vertical is gone
    // The axes keep their length.
    EXPECT_TRUE(Near(img, {889, 227}, Blue));

    // Disabled, the track bar does not zoom.
    form->TrackBar->setEnabled(false);
    form->TrackBar->setValue(100);
    EXPECT_DOUBLE_EQ(FasUnit::AxisRange, 3.2);
}

TEST_F(FasFormTest, UnscalableChartDrawsConceptsAtTheOrigin) {
    // Every factor-1 score 0: the axis range is 0.
    Fanal::FactorScores[1][1] = 0;
    Fanal::FactorScores[2][1] = 0;
    QImage img = Activate();
    EXPECT_EQ(FasUnit::AxisRange, 0.0);
    EXPECT_EQ(form->TrackBar->value(), 0);
    EXPECT_GT(Count(img, QRect(498, 348, 4, 4), Red), 0);
    EXPECT_TRUE(ShowsText(img, {502, 350}, "VATER", Name, 6, Qt::black)); // drawn last, on top
    EXPECT_TRUE(Near(img, {889, 227}, Blue));
    EXPECT_TRUE(ShowsText(img, {110, 489}, "LUSTIG", Label, 8, Blue, 11));

    // A small range lets the zoom reach position 0.
    Fanal::FactorScores[2][1] = -0.015;
    Activate();
    EXPECT_EQ(form->TrackBar->minimum(), 0);
    form->TrackBar->setValue(0);
    EXPECT_EQ(FasUnit::AxisRange, 0.0);
    img = form->surface->image();
    EXPECT_GT(Count(img, QRect(498, 348, 4, 4), Red), 0);
}

TEST_F(FasFormTest, LimitEntry) {
    struct Case {
        const char* text;
        bool wrong;
        double limit;
    };
    const Case cases[] = {{"0,5", true, 0.5},  {"", true, 0.5},      {"1", false, 1.0},  {"1.5", true, 0.5},
                          {"-0.2", true, 0.5}, {" 0.3", false, 0.3}, {"0.3 ", true, 0.5}};
    for (const Case& c : cases) {
        FasUnit::SatLimit = 0.5;
        Activate();
        responder.messages.clear();
        const QImage before = form->surface->image();
        form->limitEdit->setText(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(FasUnit::SatLimit, c.limit) << c.text;
        if (c.wrong) {
            ASSERT_EQ(responder.messages.size(), 1) << c.text;
            EXPECT_EQ(responder.messages[0].text,
                      "Eingabe falsch !\nGeben Sie bitte einen Wert zwischen 0 und 1 ein !");
            EXPECT_EQ(responder.messages[0].type, pf::MessageType::Plain);
            EXPECT_EQ(form->limitEdit->text(), "0.50") << c.text;
        } else {
            EXPECT_TRUE(responder.messages.isEmpty()) << c.text;
            EXPECT_EQ(form->limitEdit->text(), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(form->surface->image(), before) << c.text; // no redraw either way
    }

    // The previous limit is what comes back, as typed by the user.
    Activate();
    form->limitEdit->setText("1");
    responder.messages.clear();
    form->limitEdit->setFocus();
    form->limitEdit->end(false);
    QTest::keyClick(form->limitEdit, Qt::Key_Comma);
    EXPECT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(form->limitEdit->text(), "1.00");
    EXPECT_DOUBLE_EQ(FasUnit::SatLimit, 1.0);
}

TEST_F(FasFormTest, NewLimitShowsAtTheNextRedraw) {
    QImage img = Activate();
    EXPECT_FALSE(HasInk(img, QRect(110, 511, 60, 11)));
    form->limitEdit->setText("0.3");
    EXPECT_FALSE(HasInk(form->surface->image(), QRect(110, 511, 60, 11)));
    form->farbeChBx->click(); // colour off and redraw
    img = form->surface->image();
    EXPECT_TRUE(ShowsText(img, {110, 511}, "STARK", Label, 8, Qt::black));
    EXPECT_TRUE(AllGrey(img));
}

// --- Printing -------------------------------------------------------------------------------------

// A printer whose page is an image, kept after the job for the test to look at.
QImage g_page;
enum class FailAt { Nothing, Begin, End };
FailAt g_failAt = FailAt::Nothing;

class ImagePrinter : public pf::Printer {
public:
    ImagePrinter() : page_(1000, 1400, QImage::Format_RGB32), canvas_(&page_) { page_.fill(White); }
    void BeginDoc(const QString&) override {
        if (g_failAt == FailAt::Begin) {
            throw pf::PrinterError("kein Drucker");
        }
    }
    int PageWidth() const override { return page_.width(); }
    int PageHeight() const override { return page_.height(); }
    pf::Canvas& PageCanvas() override { return canvas_; }
    void NewPage() override {}
    void EndDoc() override {
        if (g_failAt == FailAt::End) {
            throw pf::PrinterError("abgebrochen");
        }
        canvas_.Flush();
        g_page = page_;
    }

private:
    QImage page_;
    pf::Canvas canvas_;
};

std::unique_ptr<pf::Printer> MakeImagePrinter() {
    return std::make_unique<ImagePrinter>();
}

TEST_F(FasFormTest, PrintsTheChartAreaStretchedOntoThePage) {
    g_failAt = FailAt::Nothing;
    g_page = QImage();
    pf::SetPrinterFactory(&MakeImagePrinter);
    Activate();
    form->printButton->click();
    EXPECT_TRUE(responder.messages.isEmpty());
    ASSERT_FALSE(g_page.isNull());
    // Source (0, 38)-(1000, 705) onto (10, 30)-(900, 800) of a page 1000 wide.
    const auto map = [](QPoint p) { return QPoint(10 + p.x() * 890 / 1000, 30 + (p.y() - 38) * 770 / 667); };
    EXPECT_TRUE(Near(g_page, map({889, 227}), Blue, 2));
    EXPECT_TRUE(Near(g_page, map({275, 137}), Green, 2));
    EXPECT_TRUE(Near(g_page, map({765, 300}), Red, 2));
    EXPECT_FALSE(HasInk(g_page, QRect(0, 0, 1000, 30)));
    EXPECT_FALSE(HasInk(g_page, QRect(0, 0, 10, 1400)));
    EXPECT_FALSE(HasInk(g_page, QRect(900, 0, 100, 1400)));
    EXPECT_FALSE(HasInk(g_page, QRect(0, 800, 1000, 600)));
    EXPECT_TRUE(HasInk(g_page, QRect(10, 30, 890, 770)));
}

TEST_F(FasFormTest, PrintingWithoutPrinterKeepsTheChart) {
    pf::SetPrinterFactory(&MakeImagePrinter);
    for (FailAt fail : {FailAt::Begin, FailAt::End}) {
        g_failAt = fail;
        const QImage chart = Activate();
        Scribble();
        responder.messages.clear();
        form->printButton->click();
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages[0].text, "Ist der Drucker aktiv ?");
        EXPECT_EQ(responder.messages[0].type, pf::MessageType::Plain);
        EXPECT_EQ(form->surface->image(), chart); // cleared and drawn again
    }
    g_failAt = FailAt::Nothing;
}

// Blue and green pixels of the axes, as they look after printing and rendering.
bool HoldsChart(const QImage& page) {
    int blue = 0;
    int green = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            blue += (c.blue() > 180 && c.red() < 120 && c.green() < 120) ? 1 : 0;
            green += (c.green() > 90 && c.red() < 80 && c.blue() < 80) ? 1 : 0;
        }
    }
    return blue > 20 && green > 20;
}

QString g_pdfPath;
std::unique_ptr<pf::Printer> MakeFilePrinter() {
    return pf::MakePdfPrinter(g_pdfPath);
}

TEST_F(FasFormTest, PrintsOnePageToAPdfFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    g_pdfPath = dir.filePath("chart.pdf");
    pf::SetPrinterFactory(&MakeFilePrinter);
    Activate();
    form->printButton->click();
    EXPECT_TRUE(responder.messages.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(g_pdfPath));
    const std::optional<int> pages = test::PageCount(g_pdfPath);
    const QImage page = test::RenderFirstPage(g_pdfPath, dir.path(), 50);
    if (!pages || page.isNull()) {
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm) are not installed";
    }
    EXPECT_EQ(*pages, 1);
    EXPECT_TRUE(HoldsChart(page));
}

// The folder the local PDF queue writes to, when it is the printer the tests print to (scripts/test
// names it in PRINTER and LPDEST, which lpstat reads as well); otherwise empty, with the reason in `why`.
QString PdfQueueFolder(std::string& why) {
    const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    if (lpstat.isEmpty()) {
        why = "CUPS (lpstat) is not installed";
        return {};
    }
    QProcess p;
    p.start(lpstat, {"-d"});
    p.waitForFinished(10000);
    const QString destination = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (!destination.endsWith(QStringLiteral(": PDF"))) {
        why = "the default printer is not the PDF queue (" + destination.toStdString() + ")";
        return {};
    }
    QProcess dir;
    dir.start(QStringLiteral(KORVA_PRINT_QUEUE_SCRIPT), {"dir"});
    dir.waitForFinished(10000);
    const QString folder = QString::fromUtf8(dir.readAllStandardOutput()).trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        why = "the PDF folder \"" + folder.toStdString() + "\" does not exist";
        return {};
    }
    return folder;
}

TEST_F(FasFormTest, PrintsOnePageToTheSystemQueue) {
    std::string why;
    const QString folder = PdfQueueFolder(why);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "no PDF print queue (scripts/print-queue start): " << why;
    }
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    pf::SetPrinterFactory(&pf::MakeSystemPrinter);
    Activate();
    form->printButton->click();
    ASSERT_TRUE(responder.messages.isEmpty()) << responder.messages[0].text.toStdString();

    // The job is ours when its file carries the chart's title; wait until it is complete.
    const QStringList printed = test::WaitForPrintedFiles(
        [&]() -> QStringList {
            const QFileInfoList files =
                QDir(folder).entryInfoList({QStringLiteral("*Faktorensch*.pdf")}, QDir::Files, QDir::Time);
            if (!files.isEmpty() && files.first().lastModified() >= started) {
                return {files.first().absoluteFilePath()};
            }
            return {};
        },
        QStringLiteral("PDF"), 60000);
    const QString pdf = printed.isEmpty() ? QString() : printed.first();
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF arrived in " << folder.toStdString();
    QTemporaryDir dir;
    const std::optional<int> pages = test::PageCount(pdf);
    const QImage page = test::RenderFirstPage(pdf, dir.path(), 50);
    if (!pages || page.isNull()) {
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm) are not installed";
    }
    EXPECT_EQ(*pages, 1);
    EXPECT_TRUE(HoldsChart(page));
    QFile::remove(pdf);
}

} // namespace
