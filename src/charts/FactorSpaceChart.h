#pragma once
// The factor-space chart: the concepts of a case as points over the plane of factors 1 and 2, seen
// obliquely from above, with factor 3 as the height; the ends of the axes carry the pole words of the
// scales that load at least as strongly as the saturation limit, strongest first. The factor-space
// window draws it on its surface, the case report on a page. The geometry is charts/FasGeometry.h;
// the loadings and factor scores come as values, from the engine's arrays or from a result.

#include "analysis/Fanal.h"
#include "charts/FasGeometry.h"

#include <array>

namespace korva {
struct responce;
}

namespace korva::platform {
class Canvas;
}

namespace korva::charts {

// The height of the window's control bar, which the chart's origin takes into account (FasGeometry::
// MakeView): the report draws the chart as the window shows it.
inline constexpr int FactorSpaceBarHeight = 33;

// What the chart shows besides the case and the view: the zoom and the two switches.
struct FactorSpaceOptions {
    double axisRange = 0.0; // the factor value at the ends of the axes
    double satLimit = 0.5;  // which scales label the axes
    bool showNames = true;
    bool colour = true;
};

// The order of the pole labels of each axis: [f - 1][1..m] are the scales, strongest loading on factor
// f first.
using PoleOrders = std::array<Fanal::ScaleOrderArray, 3>;

// Sorts the scales 1..m by the absolute value of their loading on `factor`, strongest first, into
// `order`, with `scratch` as the sorted copy of the row of loadings. An exchange sort: scales with
// equal loadings keep their scale order.
void SortScalesByLoading(const Fanal::LoadingMatrix& loadings, int factor, int m, Fanal::ScaleOrderArray& order,
                         Fanal::Vector& scratch);
// The orders of the three axes, sorted one after the other in `order` with `scratch`; both are left as
// the sort of factor 3 leaves them.
PoleOrders SortPoles(const Fanal::LoadingMatrix& loadings, int m, Fanal::ScaleOrderArray& order,
                     Fanal::Vector& scratch);
// The same with space of its own.
PoleOrders SortPoles(const Fanal::LoadingMatrix& loadings, int m);

// What the chart shows of an analysis.
struct FactorSpaceValues {
    const Fanal::LoadingMatrix& loadings;   // label the axes
    const Fanal::FactorScoreMatrix& scores; // place the concepts
    const PoleOrders& poles;                // SortPoles of the loadings
};

// Draws the chart of `record` (axes, pole labels, concepts) over what the canvas holds, with its brush
// white for the texts.
void DrawFactorSpace(platform::Canvas& canvas, const FasGeometry::View& view, const FactorSpaceOptions& options,
                     const responce& record, const FactorSpaceValues& values);

// The chart for a printed page, where type must stay large enough to read: the same axes, points and
// colours, every label in `pt`-point type and at most `maxLabelWidth` pixels wide (a longer one is
// shortened with "…"), the pole words of each axis end as one block, blocks that would cover each other
// moved apart, and the concepts' names moved to a free place beside their points or, where points lie
// too close for that, joined one under the other.
void DrawFactorSpaceForPage(platform::Canvas& canvas, const FasGeometry::View& view, const FactorSpaceOptions& options,
                            const responce& record, const FactorSpaceValues& values, int pt, int maxLabelWidth);

// The axis range the chart opens with: the largest absolute score on factor 1 of the record's concepts.
double OpeningAxisRange(const responce& record, const Fanal::FactorScoreMatrix& scores);

} // namespace korva::charts
