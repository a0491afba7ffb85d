#pragma once
// The factor-space chart: the concepts of a case as points over the plane of factors 1 and 2, seen
// obliquely from above, with factor 3 as the height; the ends of the axes carry the pole words of the
// scales that load at least as strongly as the saturation limit, strongest first. The factor-space
// window draws it on its surface, the case report on a page. The geometry is views/charts/FasGeometry.h;
// the loadings and factor scores are the engine's arrays (Fanal::Loadings, Fanal::FactorScores).

#include "views/charts/FasGeometry.h"

namespace korva {

namespace platform {
class Canvas;
}
struct responce;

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

// Draws the chart of `record` (axes, pole labels, concepts) over what the canvas holds, with its brush
// white for the texts. Sorts the scales into Fanal::ScaleOrder as it goes, with Fanal::NextVec as the
// scratch copy of a row of loadings.
void DrawFactorSpace(platform::Canvas& canvas, const FasGeometry::View& view, const FactorSpaceOptions& options,
                     const responce& record);

// The axis range the chart opens with: the largest absolute score on factor 1 of the record's concepts.
double OpeningAxisRange(const responce& record);

} // namespace korva
