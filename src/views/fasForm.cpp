/*
 * Shows the factor-space chart of the loaded case in a window and lets the user turn, zoom, label,
 * colour and print it. The handlers change a value in FasUnit or rely on the state of a check box;
 * Redraw then blanks the surface and DrawChart paints the whole picture anew from those values.
 * FormActivate sets up the view for the current case and draws it first. The values in FasUnit are
 * not members, so they are shared by all instances of the form and outlive them.
 */
#include "views/fasForm.h"

#include "analysis/Fanal.h"
#include "case/CaseState.h"
#include "case/Text.h"
#include "charts/FactorSpaceChart.h"
#include "charts/FasGeometry.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Printer.h"
#include "platform/Surface.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>

#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace korva {

using cases::ToQ;

TfasForm* fasForm = nullptr;

namespace FasUnit {
// The centre and the axis halves are set on activation, the sine and cosine at each drawing.
FasGeometry::View ChartView;
std::uint16_t AngleDeg = 30;
// Derived from AngleDeg in DrawChart; a value set elsewhere is overwritten there.
double AngleRad = 0.0;
// The factor value at the ends of the axes: taken from the case on activation, afterwards from the
// slider.
double AxisRange = 0.0;
// Unlike the angle and the axis range, the limit is not reset when the window is activated.
double SatLimit = 0.5;
} // namespace FasUnit

using namespace FasUnit;
namespace geo = FasGeometry;

namespace {

const QColor White(255, 255, 255);

const QString WrongLimitText = QStringLiteral("Eingabe falsch !\nGeben Sie bitte einen Wert zwischen 0 und 1 ein !");
const QString PrinterText = QStringLiteral("Ist der Drucker aktiv ?");

// A push button that reports which mouse button was released over it. It has no click handler of
// its own, so the keyboard cannot turn the chart.
class MouseUpButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    std::function<void(Qt::MouseButton)> onMouseUp;

protected:
    // Acts for any mouse button, whereas the clicked signal of a QPushButton comes from the left
    // one only. A release outside the button does nothing, so a press can be called off by
    // dragging away.
    void mouseReleaseEvent(QMouseEvent* e) override {
        QPushButton::mouseReleaseEvent(e);
        if (onMouseUp && rect().contains(e->position().toPoint())) {
            onMouseUp(e->button());
        }
    }
};

template <typename W> W* Place(W* w, int left, int top, int width, int height) {
    w->setGeometry(left, top, width, height);
    return w;
}

// The case shown: CaseData, or an empty case before the state exists.
const responce& Record() {
    // Static, because the function returns a reference that has to stay valid after the call.
    static const responce NoCase{};
    return CaseData != nullptr ? *CaseData : NoCase;
}

} // namespace

// Builds the control bar on top of the drawing surface; Qt's parent-child ownership deletes the
// widgets with the form. The signals are connected after the starting values are set, so none of
// these runs a handler before the window is set up.
TfasForm::TfasForm(QWidget* parent) : platform::Form(parent) {
    setWindowTitle(QStringLiteral("Faktorenschätzungen"));
    // No system menu and no caption buttons: the window is left through its own close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(platform::PixelFont(QStringLiteral("MS Sans Serif"), 11));

    surface = new platform::Surface(this);
    Panel1 = new QFrame(surface);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(0, 0, width(), PanelHeight);

    const QFont tahoma13 = platform::PixelFont(QStringLiteral("Tahoma"), 13);
    const QFont tahoma11 = platform::PixelFont(QStringLiteral("Tahoma"), 11);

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
    // The text is only a filler until FormActivate writes the current limit.
    limitEdit = Place(new QLineEdit(QStringLiteral("limitEdit"), Panel1), 376, 3, 57, 24);
    limitEdit->setFont(platform::PixelFont(QStringLiteral("MS Sans Serif"), 13));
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

// Keeps the image as large as the window, so that a chart pixel is a window pixel, and stretches
// the bar across the full width.
void TfasForm::FitClientArea() {
    surface->setGeometry(0, 0, width(), height());
    surface->SetImageSize(size());
    Panel1->setGeometry(0, 0, width(), PanelHeight);
}

void TfasForm::Button1Click() {
    reject();
}

// Starts each activation with a fresh view: 30 degrees and the zoom that suits the case. The
// saturation limit and the two check boxes keep what the user chose.
void TfasForm::FormActivate() {
    FitClientArea();
    const QString name = CaseData != nullptr ? ToQ(CaseData->Name) : QString();
    setWindowTitle(QStringLiteral("GELADENER FALL : ") + name);

    Button1->setText(QStringLiteral("Schließen"));
    printButton->setText(QStringLiteral("Grafik drucken"));
    rotateButton->setText(QStringLiteral("L+ Drehen R-"));
    Label2->setText(QStringLiteral("Begriffe"));
    Label4->setText(QStringLiteral("Farbe"));

    ChartView.CenterX = ClientWidth() / 2;
    AngleDeg = 30;
    // Half the height left below the bar, but counted from the top of the surface: a height of 733
    // with a bar of 33 gives 350.
    ChartView.CenterY = (ClientHeight() - Panel1->height()) / 2;

    AxisRange = charts::OpeningAxisRange(Record(), Fanal::FactorScores);

    // Disabled, so that setting the range does not zoom and draw a second time.
    TrackBar->setEnabled(false);
    const geo::ZoomRange zoom = geo::ZoomFor(AxisRange);
    TrackBar->setMaximum(zoom.maximum);
    TrackBar->setMinimum(zoom.minimum);
    // TrackBarChange returns at once while the slider is disabled, so AxisRange keeps the exact
    // value from the case instead of the slider's hundredths.
    TrackBar->setValue(zoom.position);

    geo::SetAxisHalves(ChartView);

    // Runs LimitEditChange, which reads the text back: the limit becomes its own two-decimal rounding.
    limitEdit->setText(geo::FormatSatLimit(SatLimit));

    platform::Canvas& canvas = surface->canvas();
    canvas.SetBrushColor(White);
    canvas.SetFontSize(8);
    canvas.FillRect(0, 0, ClientWidth(), ClientHeight());
    TrackBar->setEnabled(true);
    DrawChart();
}

// The chart is drawn over what the canvas holds, so the old picture has to be wiped first. The
// fill also leaves the brush white, as the chart's texts need it.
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
    // The slider counts in hundredths: position 85 puts 0.85 at the ends of the axes.
    AxisRange = TrackBar->value() / 100.0;
    Redraw();
}

// Runs at every change of the text, by typing or by setText. A valid limit is taken and announced
// at once; otherwise a message appears and the last valid limit returns to the box. Writing it
// back runs the handler again, so satLimitChanged is emitted for the restored limit too.
void TfasForm::LimitEditChange() {
    const double previous = SatLimit;
    if (const std::optional<double> limit = geo::ParseSatLimit(limitEdit->text())) {
        SatLimit = *limit; // shows at the next redraw
        emit satLimitChanged(SatLimit);
        return;
    }
    platform::ShowMessage(platform::MessageType::Plain, WrongLimitText, platform::ButtonsOk, {}, this);
    SatLimit = previous;
    limitEdit->setText(geo::FormatSatLimit(SatLimit)); // runs this handler again, with valid text
}

// Nothing to store: DrawChart reads both check boxes itself.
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
    const bool printed = platform::PrintPage(QStringLiteral("Faktorenschätzungen"), [&](platform::Printer& printer) {
        const int pageWidth = printer.PageWidth();
        // Both the right and the bottom edge come from the page width, so the shape of the print
        // depends on neither the page height nor the window. A page 2000 wide gives a target from
        // 10 to 1900 across and from 30 to 1800 down.
        const QRect target = platform::Canvas::Rect(10, 30, pageWidth - 100, pageWidth - 200);
        // Copies the picture as last drawn; a limit typed since then is not in it.
        printer.PageCanvas().CopyRect(target, surface->canvas(), source);
    });
    if (!printed) {
        platform::ShowMessage(platform::MessageType::Plain, PrinterText, platform::ButtonsOk, {}, this);
        Redraw();
    }
}

// Paints the chart from the current values without clearing, which is left to the callers. The
// sine and cosine are worked out here each time, so a handler that turns the chart only has to
// change AngleDeg; 30 degrees give 0.5 and about 0.87.
void TfasForm::DrawChart() {
    AngleRad = AngleDeg * DegToRad;
    ChartView.SinAngle = std::sin(AngleRad);
    ChartView.CosAngle = std::cos(AngleRad);
    // The chart keeps its sort order in ScaleOrder and sorts with the engine's NextVec as scratch space,
    // which the analysis leaves free.
    const charts::PoleOrders poles =
        charts::SortPoles(Fanal::Loadings, Record().ScaleCount, Fanal::ScaleOrder, Fanal::NextVec);
    charts::DrawFactorSpace(surface->canvas(), ChartView,
                            {AxisRange, SatLimit, pojemChBx->isChecked(), farbeChBx->isChecked()}, Record(),
                            {Fanal::Loadings, Fanal::FactorScores, poles});
}

} // namespace korva
