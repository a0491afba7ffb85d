#pragma once
// The eigenvalue chart: the five eigenvalues as points joined by a red line, in a framed box with two
// axes and its caption below. The tables window draws it beside its grid, the case report on a page.

#include "analysis/Fanal.h"

#include <QPoint>

#include <array>

namespace korva::platform {
class Canvas;
}

namespace korva::charts {

// Where the chart goes, in pixels. The numbers follow from the grid's place, the screen's height, the
// window's outer width and the five eigenvalues.
struct EigenChartGeometry {
    int x0 = 0;
    int y0 = 0;
    int H = 0;
    int W = 0;
    int yb = 0;    // baseline
    int scale = 0; // pixels per unit of eigenvalue
    int step = 0;  // pixels between two factors
    std::array<QPoint, 5> points{};
};

// Rounded to the nearest integer, halves to even.
int RoundPixel(double v);
// eigenvalues[0..4] are factors 1 to 5.
EigenChartGeometry ComputeEigenChart(int gridLeft, int gridTop, int gridWidth, int screenHeight, int windowWidth,
                                     const std::array<double, 5>& eigenvalues);
// The five eigenvalues of an analysis, factor 1 first.
std::array<double, 5> EigenvalueList(const Fanal::EigenvalueArray& eigenvalues);
// Draws the chart: its frame, the axes, the red line through the eigenvalues and the caption below.
void DrawEigenChart(platform::Canvas& cv, const EigenChartGeometry& c);

} // namespace korva::charts
