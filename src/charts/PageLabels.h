#pragma once
// Where the names of a chart's points stand on a page. A window can leave names that cover each other
// to the examiner's zoom and turn; a printed page cannot, so each name is moved to a free place around
// its point, and names of points too close for that are joined into one label, a name to a line.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace korva::charts {

struct PageLabel {
    QStringList lines;        // one name a line; several when points were joined
    std::vector<int> members; // indices of the points it names
    QRect box;                // where its text stands
};

// Places the names of `points` (names[i] belongs to points[i]) in lines `lineHeight` high, each as wide
// as `width` says. A name goes to the first place around its point, right of it first, that covers
// neither another label, nor any of `obstacles`, nor another point (within `pointRadius`); failing
// that, the first that covers no label or obstacle. A name that finds no such place joins the label
// that covers it whose points lie nearest, and the labels are placed again, until none covers another.
std::vector<PageLabel> PlacePageLabels(const std::vector<QPoint>& points, const QStringList& names,
                                       const std::function<int(const QString&)>& width, int lineHeight,
                                       const std::vector<QRect>& obstacles, int pointRadius = 2);

// Moves the boxes down (or else up) by whole steps until none covers one placed before it: the blocks
// of pole words at the ends of axes that come close in some views.
void SeparateBlocks(std::vector<QRect>& blocks, int step);

} // namespace korva::charts
