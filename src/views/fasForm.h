#pragma once
// The factor-space chart: the concepts of the case as points over the plane of factors 1 and 2, seen
// obliquely from above, with factor 3 as the height. The axis ends carry the pole words of the scales
// that load at least as strongly as the saturation limit. The chart can be turned, zoomed, filtered by
// that limit and printed. It draws on a surface covering the client area, under the control bar.
//
// The chart's state lives at module level (FasUnit below), as there is only one chart window; the
// geometry itself is computed by views/FasGeometry.h.

#include "platform/Form.h"
#include "views/FasGeometry.h"

#include <QString>

#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QSlider;

namespace korva {

namespace platform {
class Canvas;
class Surface;
} // namespace platform

namespace FasUnit {
extern int CenterX;            // chart origin on the surface
extern int CenterY;            // measured from the top of the client area, bar included
extern std::uint16_t AngleDeg; // view angle, a multiple of 10 from 0 to 350
extern double AngleRad;
extern double SinAngle;
extern double CosAngle;
extern double AxisRange; // factor value at the ends of the axes; the zoom changes it
extern double AxisHalfX; // half-lengths of the axes in pixels
extern double AxisHalfY;
extern double TiltRatio; // vertical flattening of the factor 1-2 plane
extern double PlotF1;    // the concept being drawn, in pixels
extern double PlotF2;
extern double PlotF3;
extern double SatLimit;                                   // saturation limit: kept for the whole run, 0.5 at start
inline constexpr double DegToRad = FasGeometry::DegToRad; // 0.017452983
} // namespace FasUnit

class TfasForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfasForm)
public:
    explicit TfasForm(QWidget* parent = nullptr);

    static constexpr int PanelHeight = 33;

    // Event handlers
    void Button1Click();
    void FormActivate() override;
    void RotateButtonMouseUp(Qt::MouseButton button);
    void LimitEditChange();
    void PojemChBxClick();
    void TrackBarChange();
    void PrintButtonClick();
    void FarbeChBxClick();

    // Clears the client surface white and draws the chart again.
    void Redraw();

    // What the chart shows besides the case and the view: the zoom and the two switches.
    struct ChartOptions {
        double axisRange = 0.0;
        double satLimit = 0.5;
        bool showNames = true;
        bool colour = true;
    };
    // Draws the chart of the case in CaseData (axes, pole labels, concepts) over what the canvas holds,
    // with its brush white for the texts: the window's surface, or a page of the case report. Sets
    // PlotF1..3 and ScaleOrder as it goes.
    static void DrawChartOn(platform::Canvas& canvas, const FasGeometry::View& view, const ChartOptions& options);

    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

    // Components
    QFrame* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* rotateButton = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* limitEdit = nullptr;
    QCheckBox* pojemChBx = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QSlider* TrackBar = nullptr;
    QLabel* Label4 = nullptr;
    QCheckBox* farbeChBx = nullptr;

    platform::Surface* surface = nullptr; // the whole client area, under Panel1

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    static void SortScalesByLoading(std::uint8_t factor);
    static void GetPoleTexts(QString& First, QString& Second, std::uint8_t factor, std::uint8_t position);
    static void DrawAxes(platform::Canvas& canvas, const FasGeometry::View& v, const ChartOptions& options);
    static void DrawPoleLabels(platform::Canvas& canvas, const FasGeometry::View& v, double satLimit,
                               std::uint8_t factor);
    static void DrawConceptPoint(platform::Canvas& canvas, const FasGeometry::View& v, bool colour, std::uint8_t c,
                                 bool showName);
    void DrawChart();
    void FitClientArea();
};

extern TfasForm* fasForm;

} // namespace korva
