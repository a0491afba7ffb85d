#include "views/fasForm.h"

#include "analysis/Fanal.h"
#include "case/CaseState.h"
#include "case/Text.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Surface.h"
#include "views/FasGeometry.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace korva {

TfasForm* fasForm = nullptr;

namespace FasUnit {
int CenterX = 0;
int CenterY = 0;
std::uint16_t AngleDeg = 30;
double AngleRad = 0.0;
double SinAngle = 0.0;
double CosAngle = 0.0;
double AxisRange = 0.0;
double AxisHalfX = 0.0;
double AxisHalfY = 0.0;
double TiltRatio = 0.0;
double PlotF1 = 0.0;
double PlotF2 = 0.0;
double PlotF3 = 0.0;
double SatLimit = 0.5;
} // namespace FasUnit

using namespace FasUnit;
namespace geo = FasGeometry;

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Blue(0, 0, 255);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

const QString WrongLimitText = QStringLiteral("Eingabe falsch !\nGeben Sie bitte einen Wert zwischen 0 und 1 ein !");
const QString PrinterText = QStringLiteral("Ist der Drucker aktiv ?");

// A push button that reports which mouse button was released over it. It has no click handler of
// its own, so the keyboard cannot turn the chart.
class MouseUpButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    std::function<void(Qt::MouseButton)> onMouseUp;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QPushButton::mouseReleaseEvent(e);
        if (onMouseUp && rect().contains(e->position().toPoint())) {
            onMouseUp(e->button());
        }
    }
};

QFont PixelFont(const QString& family, int pixels) {
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}

template <typename W> W* Place(W* w, int left, int top, int width, int height) {
    w->setGeometry(left, top, width, height);
    return w;
}

geo::View CurrentView() {
    geo::View v;
    v.CenterX = CenterX;
    v.CenterY = CenterY;
    v.AxisHalfX = AxisHalfX;
    v.AxisHalfY = AxisHalfY;
    v.TiltRatio = TiltRatio;
    v.SinAngle = SinAngle;
    v.CosAngle = CosAngle;
    return v;
}

// The counts of the case, never beyond what the arrays hold.
int ScaleCount() {
    return CaseData != nullptr ? std::min<int>(CaseData->ScaleCount, Fanal::MaxScales) : 0;
}
int ConceptCount() {
    return CaseData != nullptr ? std::min<int>(CaseData->ConceptCount, Fanal::MaxConcepts) : 0;
}

} // namespace

TfasForm::TfasForm(QWidget* parent) : platform::Form(parent) {
    setWindowTitle(QStringLiteral("Faktorenschätzungen"));
    // No system menu and no caption buttons: the window is left through its own close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));

    surface = new platform::Surface(this);
    Panel1 = new QFrame(surface);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(0, 0, width(), PanelHeight);

    const QFont tahoma13 = PixelFont(QStringLiteral("Tahoma"), 13);
    const QFont tahoma11 = PixelFont(QStringLiteral("Tahoma"), 11);

    Button1 = Place(new QPushButton(QStringLiteral("zurück"), Panel1), 8, 4, 95, 25);
    Button1->setFont(tahoma13);
    printButton = Place(new QPushButton(QStringLiteral("Ausdruck"), Panel1), 104, 4, 105, 25);
    printButton->setFont(tahoma13);
    auto* rotate = Place(new MouseUpButton(QStringLiteral("Drehen (+/-)"), Panel1), 216, 4, 89, 25);
    rotate->setFont(tahoma13);
    rotate->onMouseUp = [this](Qt::MouseButton b) { RotateButtonMouseUp(b); };
    rotateButton = rotate;
    Label1 = Place(new QLabel(QStringLiteral("Sat-Limit :"), Panel1), 324, 14, 48, 13);
    Label1->setFont(tahoma11);
    limitEdit = Place(new QLineEdit(QStringLiteral("limitEdit"), Panel1), 376, 3, 57, 24);
    limitEdit->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    // The box only: its caption is the label beside it.
    pojemChBx = Place(new QCheckBox(Panel1), 496, 8, 17, 17);
    pojemChBx->setChecked(true);
    Label2 = Place(new QLabel(QStringLiteral("Begriffe:"), Panel1), 449, 14, 42, 13);
    Label2->setFont(tahoma11);
    Label3 = Place(new QLabel(QStringLiteral("Zoom:"), Panel1), 637, 8, 37, 16);
    Label3->setFont(tahoma13);
    TrackBar = Place(new QSlider(Qt::Horizontal, Panel1), 672, 8, 89, 17);
    TrackBar->setRange(0, 10);
    TrackBar->setValue(5);
    TrackBar->setToolTip(QStringLiteral("Größe der Grafik  ändern"));
    Label4 = Place(new QLabel(QStringLiteral("Farbe: "), Panel1), 528, 14, 35, 13);
    Label4->setFont(tahoma11);
    farbeChBx = Place(new QCheckBox(Panel1), 568, 8, 17, 17);
    farbeChBx->setChecked(true);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(printButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    connect(limitEdit, &QLineEdit::textChanged, this, [this] { LimitEditChange(); });
    connect(pojemChBx, &QCheckBox::clicked, this, [this] { PojemChBxClick(); });
    connect(TrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
    connect(farbeChBx, &QCheckBox::clicked, this, [this] { FarbeChBxClick(); });

    FitClientArea();
}

void TfasForm::FormShow() {
    ShowMaximisedState();
    FitClientArea();
}

void TfasForm::resizeEvent(QResizeEvent* e) {
    platform::Form::resizeEvent(e);
    FitClientArea(); // keeps the picture; the next activation draws it for the new size
}

void TfasForm::FitClientArea() {
    surface->setGeometry(0, 0, width(), height());
    surface->SetImageSize(size());
    Panel1->setGeometry(0, 0, width(), PanelHeight);
}

void TfasForm::Button1Click() {
    reject();
}

void TfasForm::FormActivate() {
    FitClientArea();
    const QString name = CaseData != nullptr ? ToQ(CaseData->Name) : QString();
    setWindowTitle(QStringLiteral("GELADENER FALL : ") + name);

    Button1->setText(QStringLiteral("Schließen"));
    printButton->setText(QStringLiteral("Grafik drucken"));
    rotateButton->setText(QStringLiteral("L+ Drehen R-"));
    Label2->setText(QStringLiteral("Begriffe"));
    Label4->setText(QStringLiteral("Farbe"));

    CenterX = ClientWidth() / 2;
    AngleDeg = 30;
    CenterY = (ClientHeight() - Panel1->height()) / 2;

    AxisRange = 0;
    for (int c = 1; c <= ConceptCount(); ++c) {
        if (std::fabs(Fanal::FactorScores[c][1]) > AxisRange) {
            AxisRange = std::fabs(Fanal::FactorScores[c][1]);
        }
    }

    // Disabled, so that setting the range does not zoom and draw a second time.
    TrackBar->setEnabled(false);
    const geo::ZoomRange zoom = geo::ZoomFor(AxisRange);
    TrackBar->setMaximum(zoom.maximum);
    TrackBar->setMinimum(zoom.minimum);
    TrackBar->setValue(zoom.position);

    geo::View v = CurrentView();
    geo::SetAxisHalves(v);
    AxisHalfX = v.AxisHalfX;
    AxisHalfY = v.AxisHalfY;
    TiltRatio = v.TiltRatio;

    // Runs LimitEditChange, which reads the text back: the limit becomes its own two-decimal rounding.
    limitEdit->setText(geo::FormatSatLimit(SatLimit));

    platform::Canvas& canvas = surface->canvas();
    canvas.SetBrushColor(White);
    canvas.SetFontSize(8);
    canvas.FillRect(0, 0, ClientWidth(), ClientHeight());
    TrackBar->setEnabled(true);
    DrawChart();
}

void TfasForm::Redraw() {
    platform::Canvas& canvas = surface->canvas();
    canvas.SetBrushColor(White);
    canvas.FillRect(0, 0, ClientWidth(), ClientHeight());
    DrawChart();
}

void TfasForm::RotateButtonMouseUp(Qt::MouseButton button) {
    AngleDeg = geo::TurnedAngle(AngleDeg, button);
    Redraw();
}

void TfasForm::TrackBarChange() {
    if (!TrackBar->isEnabled()) {
        return;
    }
    AxisRange = TrackBar->value() / 100.0;
    Redraw();
}

void TfasForm::LimitEditChange() {
    const double previous = SatLimit;
    if (const std::optional<double> limit = geo::ParseSatLimit(limitEdit->text())) {
        SatLimit = *limit; // shows at the next redraw
        return;
    }
    platform::ShowMessage(platform::MessageType::Plain, WrongLimitText, platform::ButtonsOk, {}, this);
    SatLimit = previous;
    limitEdit->setText(geo::FormatSatLimit(SatLimit)); // runs this handler again, with valid text
}

void TfasForm::PojemChBxClick() {
    Redraw();
}

void TfasForm::FarbeChBxClick() {
    Redraw();
}

void TfasForm::PrintButtonClick() {
    // The chart area: from just below the bar down to 28 pixels above the bottom.
    const int bar = Panel1->height();
    const QRect source = platform::Canvas::Rect(0, bar + 5, ClientWidth(), ClientHeight() - bar + 5);
    try {
        std::unique_ptr<platform::Printer> printer = platform::CurrentPrinter();
        if (!printer) {
            throw platform::PrinterError("Kein Drucker");
        }
        printer->BeginDoc(QStringLiteral("Faktorenschätzungen"));
        const int pageWidth = printer->PageWidth();
        const QRect target = platform::Canvas::Rect(10, 30, pageWidth - 100, pageWidth - 200);
        printer->PageCanvas().CopyRect(target, surface->canvas(), source);
        printer->EndDoc();
    } catch (const std::exception&) {
        platform::ShowMessage(platform::MessageType::Plain, PrinterText, platform::ButtonsOk, {}, this);
        Redraw();
    }
}

void TfasForm::DrawChart() {
    AngleRad = AngleDeg * DegToRad;
    SinAngle = std::sin(AngleRad);
    CosAngle = std::cos(AngleRad);
    DrawChartOn(surface->canvas(), CurrentView(),
                {AxisRange, SatLimit, pojemChBx->isChecked(), farbeChBx->isChecked()});
}

void TfasForm::DrawChartOn(platform::Canvas& canvas, const geo::View& v, const ChartOptions& options) {
    // With an axis range of 0 (all factor-1 scores 0, or the zoom at 0) both scales are 0 instead of
    // a division by zero: the axes and labels are drawn as always and every concept at the origin.
    const geo::PixelScales scales = geo::ScalesFor(v, options.axisRange);

    DrawAxes(canvas, v, options);

    canvas.SetPenWidth(1);
    canvas.SetFont(QStringLiteral("Small Fonts"), 6, Black);
    for (int c = 1; c <= ConceptCount(); ++c) {
        PlotF1 = Fanal::FactorScores[c][1] * scales.plane;
        PlotF2 = Fanal::FactorScores[c][2] * scales.plane;
        PlotF3 = Fanal::FactorScores[c][3] * scales.height;
        DrawConceptPoint(canvas, v, options.colour, static_cast<std::uint8_t>(c), options.showNames);
    }
}

void TfasForm::DrawAxes(platform::Canvas& canvas, const geo::View& v, const ChartOptions& options) {
    const bool colour = options.colour;

    const QColor first = colour ? Blue : Black;
    canvas.SetPenColor(first);
    canvas.SetPenWidth(2);
    canvas.SetPenStyle(platform::PenStyle::Solid);
    canvas.SetFont(QStringLiteral("Times New Roman"), 8, first);

    const geo::Segment axis1 = geo::AxisLine(v, 1);
    canvas.MoveTo(axis1.from.x(), axis1.from.y());
    canvas.LineTo(axis1.to.x(), axis1.to.y());
    DrawPoleLabels(canvas, v, options.satLimit, 1);

    if (colour) {
        canvas.SetPenColor(Green);
        canvas.SetFontColor(Green);
    }
    const geo::Segment axis2 = geo::AxisLine(v, 2);
    canvas.MoveTo(axis2.from.x(), axis2.from.y());
    canvas.LineTo(axis2.to.x(), axis2.to.y());
    DrawPoleLabels(canvas, v, options.satLimit, 2);

    if (colour) {
        canvas.SetFontColor(Red);
    }
    DrawPoleLabels(canvas, v, options.satLimit, 3);
}

void TfasForm::DrawPoleLabels(platform::Canvas& canvas, const geo::View& v, double satLimit, std::uint8_t factor) {
    SortScalesByLoading(factor);
    int n = 0;
    for (int i = 1; i <= ScaleCount(); ++i) {
        const int s = Fanal::ScaleOrder[i];
        if (std::fabs(Fanal::Loadings[factor][s]) >= satLimit) {
            ++n;
            QString First;
            QString Second;
            GetPoleTexts(First, Second, factor, static_cast<std::uint8_t>(i));
            const QPoint a = geo::LabelPosition(v, factor, true, n);
            canvas.TextOut(a.x(), a.y(), First);
            const QPoint b = geo::LabelPosition(v, factor, false, n);
            canvas.TextOut(b.x(), b.y(), Second);
        }
    }
}

void TfasForm::SortScalesByLoading(std::uint8_t factor) {
    // Exchange sort on a scratch copy of the row: a pair is exchanged only when the earlier one is
    // strictly smaller, so scales with equal loadings keep their scale order.
    const int m = ScaleCount();
    for (int s = 1; s <= m; ++s) {
        Fanal::ScaleOrder[s] = static_cast<std::uint8_t>(s);
        Fanal::NextVec[s] = Fanal::Loadings[factor][s];
    }
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 1; i < m; ++i) {
            if (std::fabs(Fanal::NextVec[i]) < std::fabs(Fanal::NextVec[i + 1])) {
                std::swap(Fanal::NextVec[i], Fanal::NextVec[i + 1]);
                std::swap(Fanal::ScaleOrder[i], Fanal::ScaleOrder[i + 1]);
                exchanged = true;
            }
        }
    }
}

void TfasForm::GetPoleTexts(QString& First, QString& Second, std::uint8_t factor, std::uint8_t position) {
    const int s = Fanal::ScaleOrder[position];
    const geo::PoleTexts poles = geo::OrientPoles(ToQ(CaseData->ScaleNames[s]), Fanal::Loadings[factor][s]);
    First = poles.First;
    Second = poles.Second;
}

void TfasForm::DrawConceptPoint(platform::Canvas& canvas, const geo::View& v, bool colour, std::uint8_t c,
                                bool showName) {
    const geo::ConceptMark mark = geo::MarkConcept(v, PlotF1, PlotF2, PlotF3);

    canvas.SetPenColor(colour ? Blue : Black);
    canvas.SetPenStyle(platform::PenStyle::Dot);
    canvas.MoveTo(mark.A1.x(), mark.A1.y());
    canvas.LineTo(mark.F.x(), mark.F.y());

    if (colour) {
        canvas.SetPenColor(Green);
    }
    canvas.MoveTo(mark.A2.x(), mark.A2.y());
    canvas.LineTo(mark.F.x(), mark.F.y());

    if (colour) {
        canvas.SetPenColor(Red);
    }
    canvas.LineTo(mark.P.x(), mark.P.y());

    canvas.SetPenStyle(platform::PenStyle::Solid);
    canvas.Ellipse(mark.circle.left, mark.circle.top, mark.circle.right, mark.circle.bottom);

    if (showName) {
        canvas.TextOut(mark.name.x(), mark.name.y(), ToQ(CaseData->ConceptNames[c]));
    }
}

} // namespace korva
