#pragma once
// The factor-space chart: the concepts of the case as points over the plane of factors 1 and 2, seen
// obliquely from above, with factor 3 as the height. The axis ends carry the pole words of the scales
// that load at least as strongly as the saturation limit. The chart can be turned, zoomed, filtered by
// that limit and printed. It draws on a surface covering the client area, under the control bar.
//
// The chart's state lives at module level (FasUnit below), as there is only one chart window; the
// chart itself is drawn by charts/FactorSpaceChart.h.

#include "charts/FactorSpaceChart.h"
#include "charts/FasGeometry.h"
#include "platform/Form.h"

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
class Surface;
}

namespace FasUnit {
// Where and how the chart lies on the surface: CenterX, CenterY (measured from the top of the client
// area, bar included), AxisHalfX, AxisHalfY, TiltRatio, SinAngle and CosAngle.
extern FasGeometry::View ChartView;
extern std::uint16_t AngleDeg; // view angle, a multiple of 10 from 0 to 350
extern double AngleRad;
extern double AxisRange;                                  // factor value at the ends of the axes; the zoom changes it
extern double SatLimit;                                   // saturation limit: kept for the whole run, 0.5 at start
inline constexpr double DegToRad = FasGeometry::DegToRad; // 0.017452983
} // namespace FasUnit

class TfasForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfasForm)
public:
    explicit TfasForm(QWidget* parent = nullptr);

    static constexpr int PanelHeight = charts::FactorSpaceBarHeight;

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

    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

signals:
    // The examiner has set the saturation limit (LimitEditChange took a valid text); the report of the
    // case labels its chart with the same limit.
    void satLimitChanged(double limit);

public:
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
    void DrawChart();
    void FitClientArea();
};

extern TfasForm* fasForm;

} // namespace korva
