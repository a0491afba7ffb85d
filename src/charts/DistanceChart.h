#pragma once
// The distances of the concepts of a case: the matrix of D, its cells shaded from dark (close) to
// light (far), with the tree of their grouping beside it, whose leaves are the matrix's rows. The
// distances window draws it on its surface, the case report on a page.

#include "analysis/ConceptDistances.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace korva::platform {
class Canvas;
}

namespace korva::charts {

struct DistanceChartData {
    QStringList labels; // concept c as "c. TEXT" at [c - 1]
    ConceptDistanceMatrix distances;
    std::vector<ConceptJoin> joins;
    std::vector<int> order; // the concepts from the top row down: the leaves of the tree
    int pairA = 0;          // the two concepts compared, marked in the matrix; 0 for none
    int pairB = 0;
};

// The distances, tree and order of the case's concepts, with `pairA` and `pairB` marked.
DistanceChartData DistanceChartOf(const responce& record, int pairA = 0, int pairB = 0);

// Where the parts lie, in the drawing's pixels. Rows and columns are positions 1..count in the order
// of the leaves.
struct DistanceChartGeometry {
    int count = 0;
    int textHeight = 0;
    int left = 0;       // the labels' left edge
    int labelWidth = 0; // a longer label ends in "…"
    int headTop = 0;    // the concept numbers above the columns
    int matrixLeft = 0;
    int matrixTop = 0;
    // A cell is square where there is room; otherwise narrower than high, so that every row keeps
    // the height of its label.
    int cellWidth = 0;
    int cellHeight = 0;
    int treeLeft = 0;  // height 0: the leaves
    int treeRight = 0; // the largest height

    int MatrixRight() const { return matrixLeft + count * cellWidth; }
    int MatrixBottom() const { return matrixTop + count * cellHeight; }
    int RowTop(int row) const { return matrixTop + (row - 1) * cellHeight; }
    int RowCentre(int row) const { return RowTop(row) + cellHeight / 2; }
    int ColumnLeft(int column) const { return matrixLeft + (column - 1) * cellWidth; }
    // The legend and the tree's axis, below the matrix.
    int LegendTop() const { return MatrixBottom() + 8; }
    int Bottom() const { return LegendTop() + 10 + 2 + 3 * textHeight + 6; }
    int TreeX(double height, double largest) const;
    // Row and column under the point; {0, 0} outside the matrix.
    std::pair<int, int> CellAt(QPoint p) const;
};

// The chart in an area of width x height for `count` concepts whose widest label is `labelWidth`
// pixels in a font `textHeight` high.
DistanceChartGeometry ComputeDistanceChart(int width, int height, int count, int labelWidth, int textHeight);
// The same, with the labels measured in the chart's font on `cv`.
DistanceChartGeometry LayOutDistanceChart(platform::Canvas& cv, int width, int height, const DistanceChartData& data);

void DrawDistanceChart(platform::Canvas& cv, const DistanceChartGeometry& g, const DistanceChartData& data);

// The label as it fits `width` pixels in the canvas's font: whole, or cut with "…".
QString FittedLabel(const platform::Canvas& cv, const QString& text, int width);

} // namespace korva::charts
