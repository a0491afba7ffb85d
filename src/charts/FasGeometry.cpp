/*
 * Turns window sizes, an angle and factor scores into pixel positions and applies the rules of the
 * chart's controls. MakeView fills a View in a fixed order: the centre first, because
 * SetAxisHalves derives the half axes from it, then the sine and cosine. Project, AxisLine,
 * LabelPosition and ScalesFor only read that View, so a changed centre needs SetAxisHalves again
 * before they are called. The functions keep no chart state between calls.
 */
#include "charts/FasGeometry.h"

#include "case/SplitScale.h"
#include "io/NumberText.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace korva::FasGeometry {

// NaN is tested first because it fails both range comparisons and would reach the cast. Converting
// NaN or a value outside the range of int is undefined in C++, so the limits have to come before
// the cast too.
int Trunc(double v) {
    constexpr double Far = 1'000'000.0;
    if (std::isnan(v)) {
        return 0;
    }
    if (v > Far) {
        return static_cast<int>(Far);
    }
    if (v < -Far) {
        return -static_cast<int>(Far);
    }
    return static_cast<int>(v); // toward zero
}

View MakeView(int clientWidth, int clientHeight, int panelHeight, int angleDeg) {
    View v;
    v.CenterX = clientWidth / 2;
    v.CenterY = (clientHeight - panelHeight) / 2;
    SetAxisHalves(v);
    SetAngle(v, angleDeg);
    return v;
}

// With a centre of (400, 300) the halves are 360 and 210 and TiltRatio is about 0.583.
void SetAxisHalves(View& v) {
    v.AxisHalfX = v.CenterX * 0.9;
    v.AxisHalfY = v.CenterY * 0.7;
    v.TiltRatio = v.AxisHalfX != 0.0 ? v.AxisHalfY / v.AxisHalfX : 0.0;
}

void SetAngle(View& v, int angleDeg) {
    const double rad = angleDeg * DegToRad;
    v.SinAngle = std::sin(rad);
    v.CosAngle = std::cos(rad);
}

// Turns (a, b) by the view angle, then flattens the vertical part by TiltRatio. Height is
// subtracted unflattened because y grows downward.
QPoint Project(const View& v, double a, double b, double h) {
    const double x = v.CenterX + a * v.CosAngle - b * v.SinAngle;
    const double y = v.CenterY - (a * v.SinAngle + b * v.CosAngle) * v.TiltRatio - h;
    return {Trunc(x), Trunc(y)};
}

Segment AxisLine(const View& v, int factor) {
    const double cx = v.CenterX;
    const double cy = v.CenterY;
    if (factor == 1) {
        return {{Trunc(cx + v.AxisHalfX * v.CosAngle), Trunc(cy - v.AxisHalfY * v.SinAngle)},
                {Trunc(cx - v.AxisHalfX * v.CosAngle), Trunc(cy + v.AxisHalfY * v.SinAngle)}};
    }
    return {{Trunc(cx - v.AxisHalfX * v.SinAngle), Trunc(cy - v.AxisHalfY * v.CosAngle)},
            {Trunc(cx + v.AxisHalfX * v.SinAngle), Trunc(cy + v.AxisHalfY * v.CosAngle)}};
}

// At angle 0 with centre (400, 300), the first label of factor 1 starts at (40, 300) and its
// second at (40, 311). Factor 3 adds spacing * n instead of n - 1, so its top stack starts at 60 +
// 11 = 71.
QPoint LabelPosition(const View& v, int factor, bool first, int n, int spacing) {
    const double cx = v.CenterX;
    const double cy = v.CenterY;
    const double sign = first ? 1.0 : -1.0;
    switch (factor) {
    case 1:
        return {Trunc((1 - sign * 0.9 * v.CosAngle) * cx),
                Trunc((1 + sign * 0.8 * v.SinAngle) * cy + spacing * (n - 1))};
    case 2:
        return {Trunc((1 - sign * 0.9 * v.SinAngle) * cx),
                Trunc((1 - sign * 0.8 * v.CosAngle) * cy + spacing * (n - 1))};
    default:
        return {v.CenterX + 5, Trunc((first ? 0.2 : 1.6) * cy) + spacing * n};
    }
}

PixelScales ScalesFor(const View& v, double axisRange) {
    // Written as a negation so that NaN is caught along with zero and negative ranges.
    if (!(axisRange > 0.0)) {
        return {};
    }
    // A score equal to axisRange lands on the axis end. Both plane axes share AxisHalfX because
    // Project applies the flattening afterwards.
    return {v.AxisHalfX / axisRange, v.CenterY * 0.75 / axisRange};
}

ConceptMark MarkConcept(const View& v, double a, double b, double h) {
    ConceptMark m;
    m.A1 = Project(v, a, 0, 0);
    m.F = Project(v, a, b, 0);
    m.A2 = Project(v, 0, b, 0);
    // Height changes only y, so P takes its x from F.
    m.P = QPoint(m.F.x(), Project(v, a, b, h).y());
    m.circle = {m.P.x() - 2, m.P.y() - 2, m.P.x() + 2, m.P.y() + 2};
    m.name = QPoint(m.P.x() + 2, m.P.y());
    return m;
}

PoleTexts OrientPoles(const QString& scaleText, double loading) {
    auto [left, right] = SplitScale(scaleText);
    if (loading < 0) {
        return {right, left};
    }
    return {left, right};
}

// From a multiple of ten within 0..350 the result is again such a multiple.
std::uint16_t TurnedAngle(std::uint16_t angleDeg, Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return angleDeg >= 350 ? 0 : static_cast<std::uint16_t>(angleDeg + 10);
    case Qt::LeftButton:
        return angleDeg == 0 ? 350 : static_cast<std::uint16_t>(angleDeg - 10);
    default:
        return angleDeg;
    }
}

ZoomRange ZoomFor(double axisRange) {
    // A range of 1.5 gives 75 to 300 with the position at 150.
    return {Trunc(axisRange * 50), Trunc(axisRange * 200), Trunc(axisRange * 100)};
}

std::optional<double> ParseSatLimit(const QString& text) {
    // Only ASCII digits: QLocale alone would also take group separators and surrounding blanks.
    static const QRegularExpression number(
        QStringLiteral(R"(^ *([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)$)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // Group 1 leaves out the leading blanks that the pattern allows.
    const double value = QLocale::c().toDouble(match.capturedView(1), &ok);
    if (!ok || !(value >= 0.0 && value <= 1.0)) {
        return std::nullopt;
    }
    return value == 0.0 ? 0.0 : value; // "-0" is 0, not a limit shown as "-0.0"
}

QString FormatSatLimit(double limit) {
    return io::FixedText(limit, 2).left(4);
}

} // namespace korva::FasGeometry
