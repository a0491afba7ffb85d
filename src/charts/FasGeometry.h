#pragma once
// Geometry of the factor-space chart, free of any drawing: the oblique projection of the factor 1-2
// plane, the axis end points, where the pole labels stand, and the pieces of one concept's mark. The
// window feeds these with its chart state and paints what they return; tests feed them known numbers.
// Also the small rules of the chart's controls (turning, the zoom range, the saturation-limit text).

#include <QPoint>
#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

namespace korva::FasGeometry {

// Slightly less than pi / 180: the chart's turns are meant to use exactly this factor.
inline constexpr double DegToRad = 0.017452983;
inline constexpr int LabelSpacing = 11; // pixels between stacked pole labels

// Rounds toward zero. Values beyond any screen are held at +-1'000'000 (a point that far away is off
// the surface anyway, and the painter stays in its safe range); NaN gives 0.
int Trunc(double v);

// Where and how the chart lies on the window surface.
struct View {
    int CenterX = 0;
    int CenterY = 0;
    double AxisHalfX = 0.0;
    double AxisHalfY = 0.0;
    double TiltRatio = 0.0;
    double SinAngle = 0.0;
    double CosAngle = 1.0;
};

// The view for a client area with the control bar on top, turned by angleDeg degrees.
View MakeView(int clientWidth, int clientHeight, int panelHeight, int angleDeg);
// AxisHalfX and AxisHalfY from the origin; TiltRatio is 0 for a chart without width.
void SetAxisHalves(View& view);
void SetAngle(View& view, int angleDeg);

// A point with plane coordinates a (factor 1), b (factor 2) and height h, all in pixels.
QPoint Project(const View& v, double a, double b, double h);

struct Segment {
    QPoint from;
    QPoint to;
};
// The axis of factor 1 or 2; `from` is the end of the factor's positive values.
Segment AxisLine(const View& v, int factor);

// Top left of the n-th (1-based) label at one end of factor 1, 2 or 3. `first` is the end that
// shows the First pole text (negative end of factor 1, positive end of factor 2, top of factor 3).
// `spacing` is the distance of stacked labels: the window's, or a page's for its size of type.
QPoint LabelPosition(const View& v, int factor, bool first, int n, int spacing = LabelSpacing);

// Factor scores to pixels. With an axis range of 0 (every factor-1 score exactly 0, or the zoom at
// position 0) the chart cannot be scaled: both scales are then 0, so every concept is drawn at the
// origin while the axes and their labels stay as they are.
struct PixelScales {
    double plane = 0.0;
    double height = 0.0;
};
PixelScales ScalesFor(const View& v, double axisRange);

// A box with right and bottom exclusive.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// One concept's mark for plane coordinates a, b and height h in pixels: A1 on the factor-1 axis,
// the foot point F, A2 on the factor-2 axis, the point P straight above or below F, the circle's box
// and where its name starts.
struct ConceptMark {
    QPoint A1;
    QPoint F;
    QPoint A2;
    QPoint P;
    Box circle;
    QPoint name;
};
ConceptMark MarkConcept(const View& v, double a, double b, double h);

// The two pole texts of a scale for one axis: left and right pole, exchanged for a negative loading.
struct PoleTexts {
    QString First;
    QString Second;
};
PoleTexts OrientPoles(const QString& scaleText, double loading);

// The view angle after releasing a mouse button over the turn button: right +10 (350 wraps to 0),
// left -10 (0 wraps to 350), any other button leaves it.
std::uint16_t TurnedAngle(std::uint16_t angleDeg, Qt::MouseButton button);

// The zoom track bar for an axis range: half to twice the range, in hundredths.
struct ZoomRange {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
};
ZoomRange ZoomFor(double axisRange);

// The saturation limit as typed: a decimal number with a point, optional leading blanks, sign and
// exponent, from 0 to 1 inclusive. Anything else (empty, a comma, a trailing blank, other characters,
// a number outside 0..1) gives no value.
std::optional<double> ParseSatLimit(const QString& text);
// The limit as shown in its field: two decimals with a point, at most 4 characters.
QString FormatSatLimit(double limit);

} // namespace korva::FasGeometry
