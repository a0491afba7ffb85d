#pragma once
// A profile chart (charts/) placed on a report's page: the case report's profile and the
// comparison report's profiles of each concept take the page's width in the same way.

#include "charts/ProfileChart.h"

#include <QStringList>

#include <functional>

namespace korva::platform {
class Canvas;
}

namespace korva::report {

class Pages;

// Draws a profile chart of `scales` by `draw` with the geometry it is given, across the page from `top`
// down, `height` pixels high. The window puts the axes at a quarter and three quarters of its width
// with the poles outside them; a width is chosen at which the poles just fit beside the axes, so that
// the lines get as much of the page as the labels leave. Poles too long for any such width are shortened
// with "…" instead of the chart being scaled down, so that they keep the size of type they have on the
// screen. Returns the height it takes.
int ProfileFigure(Pages& p, const QStringList& scales, int top, int height,
                  const std::function<void(platform::Canvas&, const charts::ProfileGeometry&)>& draw);

} // namespace korva::report
