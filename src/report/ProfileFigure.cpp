#include "report/ProfileFigure.h"

#include "case/SplitScale.h"
#include "report/PageLayout.h"

#include <algorithm>

namespace korva::report {

int ProfileFigure(Pages& p, const QStringList& scales, int top, int height,
                  const std::function<void(platform::Canvas&, const ProfileGeometry&)>& draw) {
    const QFontMetrics poleMetrics = p.WindowMetrics(QStringLiteral("Times New Roman"), 8);
    int maxLeft = 0;
    int maxRight = 0;
    for (const QString& scale : scales) {
        const auto poles = SplitScale(scale);
        maxLeft = std::max(maxLeft, poleMetrics.horizontalAdvance(poles.first));
        maxRight = std::max(maxRight, poleMetrics.horizontalAdvance(poles.second));
    }
    const int m = static_cast<int>(scales.size());
    const int chartWidth = std::clamp(2 * (p.Width() - maxLeft - maxRight - 24), p.Width(), 2 * p.Width());
    const auto drawing = [&draw](const ProfileGeometry& g) {
        return [g, &draw](platform::Canvas& cv) { draw(cv, g); };
    };
    // Poles may reach half the chart's width beyond either side; a longer one is cut there.
    const auto limit = [chartWidth](int h) { return QRectF(-chartWidth / 2.0, -h, 2.0 * chartWidth, 3.0 * h); };
    ProfileGeometry g = ComputeProfileGeometry(chartWidth, height, 0, m);
    const QRectF extent = Pages::Extent(drawing(g), limit(height));
    int drawnHeight = height;
    if (extent.width() > p.Width()) {
        drawnHeight = static_cast<int>(height * extent.width() / p.Width());
        g = ComputeProfileGeometry(chartWidth, drawnHeight, 0, m);
    }
    return p.Figure(drawing(g), QRect(p.Left(), top, p.Width(), height), limit(drawnHeight));
}

} // namespace korva::report
