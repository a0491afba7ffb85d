/*
 * Turns five eigenvalues into pixel positions and paints them as a line chart. ComputeEigenChart
 * does the arithmetic without a canvas, and DrawEigenChart only paints the geometry it is given.
 * EigenvalueList supplies the zero-based list that the arithmetic takes.
 */
#include "charts/EigenChart.h"

#include "analysis/Fanal.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>

namespace korva::charts {

int RoundPixel(double v) {
    // Far outside any screen; keeps the conversion defined for absurd inputs.
    v = std::clamp(v, -1e9, 1e9);
    double r = std::round(v); // halves away from zero
    // A fraction of exactly one half goes to the even neighbour: 2.5 gives 2 * round(1.25) = 2,
    // and 3.5 gives 2 * round(1.75) = 4.
    if (std::fabs(v - std::trunc(v)) == 0.5) {
        r = 2.0 * std::round(v / 2.0);
    }
    return static_cast<int>(r);
}

EigenChartGeometry ComputeEigenChart(int gridLeft, int gridTop, int gridWidth, int screenHeight, int windowWidth,
                                     const std::array<double, 5>& eigenvalues) {
    EigenChartGeometry g;
    g.x0 = gridLeft + gridWidth + 10;
    g.y0 = gridTop + 10;
    g.H = static_cast<int>(0.3 * screenHeight);
    g.W = windowWidth / 4;
    g.yb = g.y0 + g.H - 10;
    double maxEig = 0.0;
    for (double e : eigenvalues) {
        if (e > maxEig) {
            maxEig = e;
        }
    }
    // Results are shown only after a completed extraction, whose first eigenvalue is positive; without
    // one the points lie on the baseline instead of dividing by zero.
    g.scale = maxEig > 0.0 ? RoundPixel((g.H - g.y0 + 20) / maxEig) : 0;
    // A width of 200 gives a step of 36, so the last point lies at x0 + 164, short of the axis end
    // at x0 + 190.
    g.step = RoundPixel((g.W - 20) / 5.0);
    for (std::size_t k = 0; k < eigenvalues.size(); ++k) {
        g.points[k] = QPoint(g.x0 + 20 + static_cast<int>(k) * g.step, g.yb - RoundPixel(g.scale * eigenvalues[k]));
    }
    return g;
}

std::array<double, 5> EigenvalueList(const Fanal::EigenvalueArray& eigenvalues) {
    std::array<double, 5> eig{};
    // The engine's array counts factors from 1, the result from 0. FactorCount must not exceed 5,
    // the size of the result.
    for (int k = 1; k <= Fanal::FactorCount; ++k) {
        eig[static_cast<std::size_t>(k - 1)] = eigenvalues[k];
    }
    return eig;
}

void DrawEigenChart(platform::Canvas& cv, const EigenChartGeometry& c) {
    cv.SetPenStyle(platform::PenStyle::Solid);
    cv.SetPenWidth(2);
    cv.SetPenColor(QColor(0, 0, 255));
    cv.SetBrushColor(QColor(255, 255, 255));
    cv.Rectangle(c.x0, c.y0, c.x0 + c.W, c.y0 + c.H);

    cv.SetPenWidth(1);
    cv.SetPenColor(QColor(0, 0, 0));
    cv.MoveTo(c.x0 + 10, c.y0 + 10);
    cv.LineTo(c.x0 + 10, c.yb);
    cv.LineTo(c.x0 + c.W - 10, c.yb);

    cv.SetPenColor(QColor(255, 0, 0));
    // The first LineTo has no length. Each later one starts where the last ended, so the circles
    // must not move the pen position.
    cv.MoveTo(c.points[0].x(), c.points[0].y());
    for (const QPoint& p : c.points) {
        cv.Ellipse(p.x() - 2, p.y() - 2, p.x() + 2, p.y() + 2);
        cv.LineTo(p.x(), p.y());
    }

    cv.SetFont(QStringLiteral("MS Sans Serif"), 10, QColor(0, 0, 0));
    cv.TextOut(c.x0 + 10, c.y0 + c.H + 10, QStringLiteral("Eigenwerte der Matrix"));
}

} // namespace korva::charts
