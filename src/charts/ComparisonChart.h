#pragma once
// The profiles of one concept in several cases, in one chart drawn like the profile chart (scales as
// rows, poles at both ends, the middle line): one line per case, optionally the mean profile of the
// cases with a band of one standard deviation to either side, and a key below the axes. The comparison
// window draws it on its surface, the comparison report on its pages.

#include "charts/ProfileChart.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace korva::platform {
class Canvas;
}

namespace korva::charts {

struct ComparedProfile {
    QString key;                 // what the key says of the case
    std::vector<double> ratings; // one per scale, 0..100
};

struct ComparisonChartData {
    QStringList scales;
    std::vector<ComparedProfile> profiles;
    bool showMean = false;
    std::vector<double> mean; // one per scale
    std::vector<double> sd;
};

// Beyond this many cases a colour per case says nothing any more: the cases are drawn in grey, and the
// mean carries the chart.
inline constexpr int MostColouredCases = 16;

// Case k (1-based) of `count`: the profile chart's colours from red on, dotted from the ninth case on; grey beyond
// MostColouredCases.
QColor ComparedCaseColor(int caseNo, int caseCount);
bool ComparedCaseDotted(int caseNo, int caseCount);

inline const QColor MeanBandColor(205, 205, 205);

// The key's height when it is `width` pixels wide (the canvas's font is the key's).
int ComparisonKeyHeight(platform::Canvas& cv, int width, const ComparisonChartData& data);

// The chart with geometry g.
void DrawComparisonChart(platform::Canvas& cv, const ProfileGeometry& g, const ComparisonChartData& data);
// Its key, in columns across `width` pixels from (left, top): a line of each case's colour and style
// with its text, and the mean's.
void DrawComparisonKey(platform::Canvas& cv, const ComparisonChartData& data, int left, int top, int width);

// The key's font, set on the canvas before measuring it.
void SetComparisonKeyFont(platform::Canvas& cv);

} // namespace korva::charts
