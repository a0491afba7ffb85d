#include "report/ProfileFigure.h"

#include "case/SplitScale.h"
#include "report/PageLayout.h"

#include <algorithm>

namespace korva::report {

int ProfileFigure(Pages& p, const QStringList& scales, int top, int height,
                  const std::function<void(platform::Canvas&, const charts::ProfileGeometry&)>& draw) {
    const QFontMetrics poleMetrics = p.WindowMetrics(QStringLiteral("Times New Roman"), 8);
    int maxLeft = 0;
    int maxRight = 0;
    for (const QString& scale : scales) {
        const auto poles = SplitScale(scale);
        maxLeft = std::max(maxLeft, poleMetrics.horizontalAdvance(poles.first));
        maxRight = std::max(maxRight, poleMetrics.horizontalAdvance(poles.second));
    }
    const int m = static_cast<int>(scales.size());
    // Poles too long to fit beside a chart half the page wide are shortened rather than the chart scaled
    // down: scaled, its poles would be too small to read on paper. The shorter side leaves its room to
    // the longer one.
    const int room = p.Width() / 2 - 24;
    int leftLimit = 0;
    int rightLimit = 0;
    if (maxLeft + maxRight > room) {
        leftLimit = std::max(room / 2, room - maxRight);
        rightLimit = std::max(room / 2, room - maxLeft);
        maxLeft = std::min(maxLeft, leftLimit);
        maxRight = std::min(maxRight, rightLimit);
    }
    const int chartWidth = std::clamp(2 * (p.Width() - maxLeft - maxRight - 24), p.Width(), 2 * p.Width());
    const auto geometry = [&](int h) {
        charts::ProfileGeometry g = charts::ComputeProfileGeometry(chartWidth, h, 0, m);
        g.maxLeftPole = leftLimit;
        g.maxRightPole = rightLimit;
        return g;
    };
    const auto drawing = [&draw](const charts::ProfileGeometry& g) {
        return [g, &draw](platform::Canvas& cv) { draw(cv, g); };
    };
    // Poles may reach half the chart's width beyond either side; a longer one is cut there.
    const auto limit = [chartWidth](int h) { return QRectF(-chartWidth / 2.0, -h, 2.0 * chartWidth, 3.0 * h); };
    charts::ProfileGeometry g = geometry(height);
    const QRectF extent = Pages::Extent(drawing(g), limit(height));
    int drawnHeight = height;
    if (extent.width() > p.Width()) {
        drawnHeight = static_cast<int>(height * extent.width() / p.Width());
        g = geometry(drawnHeight);
    }
    return p.Figure(drawing(g), QRect(p.Left(), top, p.Width(), height), limit(drawnHeight));
}

} // namespace korva::report
