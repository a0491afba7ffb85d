/*
 * Computes the pixel layout of a profile chart and paints it on a canvas. A caller gets the
 * geometry first, may then set the pole width limits, which start at 0, and passes it to a drawing
 * function. DrawProfile collects the scale names from the record, lets DrawProfileFrame paint axes
 * and poles, and then lays the concept lines over that frame.
 */
#include "charts/ProfileChart.h"

#include "analysis/CaseRecord.h"
#include "case/SplitScale.h"
#include "case/Text.h"
#include "platform/Canvas.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace korva::charts {

using cases::ToQ;

namespace {

QString Shortened(const platform::Canvas& cv, const QString& text, int width) {
    if (width <= 0) {
        return text;
    }
    // Measuring with the canvas's device makes the width fit the resolution painted on; without a
    // device the font's default metrics serve.
    const QFontMetrics fm = cv.Device() != nullptr ? QFontMetrics(cv.Font(), cv.Device()) : QFontMetrics(cv.Font());
    return fm.elidedText(text, Qt::ElideRight, width);
}

} // namespace

// An 800 x 640 area with a 40 pixel bar and 10 scales gives axes at x 200 and 600, top 60, bottom
// 600 and step 54. The last row is then at 546, one step above the bottom.
ProfileGeometry ComputeProfileGeometry(int clientWidth, int clientHeight, int barHeight, int scaleCount) {
    ProfileGeometry g;
    g.CX = clientWidth / 2;
    g.CY = (clientHeight - barHeight) / 2;
    g.xL = static_cast<int>(g.CX * 0.5);
    g.xR = static_cast<int>(g.CX * 1.5);
    g.top = barHeight + 20;
    g.bottom = 2 * g.CY;
    // Without scales there are no rows; the axes are still drawn.
    g.step = scaleCount > 0 ? (g.bottom - g.top) / scaleCount : 0;
    return g;
}

void DrawProfileFrame(platform::Canvas& cv, const ProfileGeometry& g, const QStringList& scales) {
    cv.SetPenColor(Qt::black);
    cv.SetPenWidth(2);
    cv.SetPenStyle(platform::PenStyle::Solid);
    // The font must be set before the loop below, which measures and shortens the poles with it.
    cv.SetFont(QStringLiteral("Times New Roman"), 8, Qt::black);
    cv.SetBrushColor(Qt::white);

    std::vector<std::pair<QString, QString>> poles;
    int maxLeft = 0;
    for (const QString& scale : scales) {
        const auto [left, right] = SplitScale(scale);
        poles.emplace_back(Shortened(cv, left, g.maxLeftPole), Shortened(cv, right, g.maxRightPole));
        // The widest left pole after shortening fixes the column's x, so all poles are prepared
        // before any is drawn.
        maxLeft = std::max(maxLeft, cv.TextWidth(poles.back().first));
    }
    const int xLabelL = g.LeftLabelX(maxLeft);
    const int xLabelR = g.RightLabelX();

    cv.MoveTo(g.xL, g.top);
    cv.LineTo(g.xL, g.bottom);
    cv.MoveTo(g.xR, g.top);
    cv.LineTo(g.xR, g.bottom);

    cv.SetPenWidth(1);
    cv.SetPenStyle(platform::PenStyle::Dot);
    cv.MoveTo(g.CX, g.top);
    cv.LineTo(g.CX, g.bottom);
    // Restores the solid style so that the dots do not carry over to later drawing.
    cv.SetPenStyle(platform::PenStyle::Solid);

    for (int s = 1; s <= static_cast<int>(poles.size()); ++s) {
        const auto& [left, right] = poles[static_cast<std::size_t>(s - 1)];
        cv.TextOut(xLabelL, g.RowY(s), left);
        cv.TextOut(xLabelR, g.RowY(s), right);
    }
}

void DrawProfile(platform::Canvas& cv, const ProfileGeometry& g, const responce& record) {
    const int scaleCount = record.ScaleCount;
    const int conceptCount = record.ConceptCount;
    QStringList scales;
    for (int s = 1; s <= scaleCount; ++s) {
        scales << ToQ(record.ScaleNames[s]);
    }
    DrawProfileFrame(cv, g, scales);

    // Each line starts at the rating of scale 1, so without scales there is nothing to start from.
    if (scaleCount == 0) {
        return;
    }
    for (int c = 1; c <= conceptCount; ++c) {
        cv.SetPenColor(ProfileColor(c));
        cv.SetPenWidth(1);
        cv.SetPenStyle(platform::PenStyle::Solid);
        // g.top is the row of scale 1. With axes at 200 and 600 a rating of 75 lies at x 500. A
        // single scale gives a start point but no line.
        cv.MoveTo(g.RatingX(record.Ratings[c][1]), g.top);
        for (int s = 2; s <= scaleCount; ++s) {
            cv.LineTo(g.RatingX(record.Ratings[c][s]), g.RowY(s));
        }
    }
}

} // namespace korva::charts
