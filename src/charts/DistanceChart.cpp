/*
 * Shows the distances between the concepts of one case as a shaded matrix with a tree of their
 * groups beside it. DistanceChartOf computes distances, joins and the order of the rows;
 * LayOutDistanceChart measures the labels on the canvas and passes plain numbers to
 * ComputeDistanceChart; DrawDistanceChart then paints matrix and tree from that geometry. Matrix
 * rows, matrix columns and tree leaves all follow data.order, so a concept's leaf continues its
 * row. Geometry and data must belong together: the number of rows is taken from the geometry.
 */
#include "charts/DistanceChart.h"

#include "case/Text.h"
#include "io/NumberText.h"
#include "platform/Canvas.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace korva::charts {

using cases::ToQ;

namespace {

constexpr int Margin = 8;
// Upper limit for a cell's height and thereby its width, so that a case with few concepts does not
// get huge squares.
constexpr int MaxCell = 44;
// This width, or a fifth of the chart if that is more, is held back for the tree before the cells
// are sized.
constexpr int MinTreeWidth = 120;
constexpr int MaxTreeWidth = 480;
constexpr int TreeGap = 14; // from the matrix to the leaves; the leaves' stubs start 3 pixels out
constexpr int LegendBar = 10;

const QString ChartFont = QStringLiteral("Tahoma");
constexpr int ChartPt = 8;

void SetChartFont(platform::Canvas& cv, const QColor& color = Qt::black, int style = platform::StyleNone) {
    cv.SetFont(ChartFont, ChartPt, color, style);
}

// Dark blue for D = 0 to white for the largest D of the case.
QColor Shade(double d, double largest) {
    // The share t runs from 0 to 1 and moves all three colour parts together: D = 50 with a
    // largest of 100 gives t = 0.5 and the colour (143, 168, 208). When all distances are 0, t
    // stays 0 and nothing is divided.
    const double t = largest > 0 ? std::clamp(d / largest, 0.0, 1.0) : 0.0;
    return QColor(static_cast<int>(std::lround(30 + 225 * t)), static_cast<int>(std::lround(80 + 175 * t)),
                  static_cast<int>(std::lround(160 + 95 * t)));
}

bool DarkShade(double d, double largest) {
    // Decides on white digits for the darker half of the shades. Exactly half the largest D
    // already counts as light.
    return largest <= 0 || d / largest < 0.5;
}

// A round step for about four ticks up to `largest`: 1, 2 or 5 times a power of ten.
double TickStep(double largest) {
    // `largest` must be above 0 for the logarithm. For 70, rough is 17.5 and power 10; 10 is too
    // small, 20 is enough, so the ticks are 0, 20, 40 and 60.
    const double rough = largest / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) {
            return factor * power;
        }
    }
    // Reached when even 5 times the power is too small: for 240, rough is 60 and 50 falls short,
    // so the step is 100.
    return 10 * power;
}

void TextCentred(platform::Canvas& cv, int x, int y, const QString& text) {
    cv.TextOut(x - cv.TextWidth(text) / 2, y, text);
}

void DrawMatrix(platform::Canvas& cv, const DistanceChartGeometry& g, const DistanceChartData& data) {
    const double largest = data.distances.Largest();
    const int n = g.count;
    cv.SetBrushClear();
    for (int row = 1; row <= n; ++row) {
        // `order` gives the concept number, counted from 1, that stands in this row; the labels
        // count from 0.
        const int c = data.order[static_cast<std::size_t>(row - 1)];
        const bool marked = c == data.pairA || c == data.pairB;
        SetChartFont(cv, marked ? QColor(192, 0, 0) : QColor(Qt::black),
                     marked ? platform::StyleBold : platform::StyleNone);
        cv.TextOut(g.left, g.RowCentre(row) - g.textHeight / 2,
                   FittedLabel(cv, data.labels.value(c - 1), g.labelWidth));
    }
    SetChartFont(cv);
    // The concepts' numbers head the columns: every one, or where the columns are too narrow for
    // them, every second, third, ... one.
    const int headWidth = cv.TextWidth(QString::number(MaxConcepts)) + 2;
    // The division rounds up: numbers needing 16 pixels over cells of 5 give (16 + 4) / 5 = 4, so
    // columns 1, 5, 9 and so on are headed. Columns are measured by the largest possible concept
    // number, whatever this case holds.
    const int every = std::max(1, (headWidth + g.cellWidth - 1) / std::max(1, g.cellWidth));
    for (int column = 1; column <= n; column += every) {
        TextCentred(cv, g.ColumnLeft(column) + g.cellWidth / 2, g.headTop,
                    QString::number(data.order[static_cast<std::size_t>(column - 1)]));
    }

    // Whole numbers in the cells where they fit: the exact D is in the comparison of two concepts.
    const bool numbersFit = g.cellHeight >= g.textHeight + 2 && cv.TextWidth(QStringLiteral("888")) + 4 <= g.cellWidth;
    // A pixel is left free between cells, except in cells below 6 pixels, where the gap would take
    // too much of the shade.
    const int gapX = g.cellWidth >= 6 ? 1 : 0;
    const int gapY = g.cellHeight >= 6 ? 1 : 0;
    // Measuring is the dearest part of drawing forty by forty cells: each number once.
    QHash<QString, int> widths;
    SetChartFont(cv);
    for (int row = 1; row <= n; ++row) {
        for (int column = 1; column <= n; ++column) {
            const double d = data.distances(data.order[static_cast<std::size_t>(row - 1)],
                                            data.order[static_cast<std::size_t>(column - 1)]);
            const int x = g.ColumnLeft(column);
            const int y = g.RowTop(row);
            cv.SetBrushColor(Shade(d, largest));
            cv.FillRect(x, y, x + g.cellWidth - gapX, y + g.cellHeight - gapY);
            if (numbersFit) {
                cv.SetBrushClear();
                cv.SetFontColor(DarkShade(d, largest) ? QColor(Qt::white) : QColor(Qt::black));
                const QString text = io::FixedText(d, 0);
                auto width = widths.find(text);
                if (width == widths.end()) {
                    width = widths.insert(text, cv.TextWidth(text));
                }
                cv.TextOut(x + (g.cellWidth - gapX - *width) / 2, y + (g.cellHeight - gapY - g.textHeight) / 2, text);
            }
        }
    }

    // The two concepts compared: their two cells framed.
    if (data.pairA > 0 && data.pairB > 0) {
        // Finds the row in which a concept stands, counted from 1. A concept missing from `order`
        // would yield a row past the matrix, so the pair must come from this case.
        const auto at = [&data](int conceptNo) {
            return static_cast<int>(std::find(data.order.begin(), data.order.end(), conceptNo) - data.order.begin()) +
                   1;
        };
        const int rowA = at(data.pairA);
        const int rowB = at(data.pairB);
        cv.SetBrushClear();
        cv.SetPenColor(QColor(220, 0, 0));
        cv.SetPenWidth(2);
        // The matrix holds each pair twice, mirrored at the diagonal, and both cells get a frame.
        for (const auto& [row, column] : {std::pair{rowA, rowB}, std::pair{rowB, rowA}}) {
            cv.Rectangle(g.ColumnLeft(column), g.RowTop(row), g.ColumnLeft(column) + g.cellWidth,
                         g.RowTop(row) + g.cellHeight);
        }
        cv.SetPenWidth(1);
    }

    // The legend: the shades from 0 to the largest D.
    const int top = g.LegendTop();
    const int width = std::max(1, n * g.cellWidth);
    for (int x = 0; x < width; ++x) {
        // Each pixel column stands for one distance, from 0 at the left to exactly the largest at
        // the last pixel. The inner max avoids dividing by zero when the bar is a single pixel
        // wide.
        cv.SetBrushColor(Shade(largest * x / std::max(1, width - 1), largest));
        cv.FillRect(g.matrixLeft + x, top, g.matrixLeft + x + 1, top + LegendBar);
    }
    cv.SetBrushClear();
    SetChartFont(cv);
    const int numbersTop = top + LegendBar + 2;
    cv.TextOut(g.matrixLeft, numbersTop, QStringLiteral("0"));
    const QString most = io::FixedText(largest, 0);
    cv.TextOut(g.MatrixRight() - cv.TextWidth(most), numbersTop, most);
    cv.TextOut(g.left, numbersTop + g.textHeight + 2, QStringLiteral("Abstand D: dunkel nah, hell fern"));
}

void DrawTree(platform::Canvas& cv, const DistanceChartGeometry& g, const DistanceChartData& data) {
    const int n = g.count;
    // The tree has its own scale, up to its highest join. That is not the largest D of the matrix,
    // so the two legends may end at different numbers.
    double largest = 0;
    for (const ConceptJoin& j : data.joins) {
        largest = std::max(largest, j.height);
    }
    // Where every leaf and every group of the tree stands: its row (the middle of its two parts) and
    // its height.
    std::vector<int> ys(static_cast<std::size_t>(n + static_cast<int>(data.joins.size()) + 1), 0);
    // Positions 1 to n belong to the concepts by number, and join k, counted from 0, gets n + k +
    // 1: with 4 concepts the joins are 5, 6 and 7. Position 0 stays unused. Leaves start at the
    // tree's left edge.
    std::vector<int> xs(ys.size(), g.treeLeft);
    for (int row = 1; row <= n; ++row) {
        // Stored under the concept number, not the row, because the joins name their parts by that
        // number.
        ys[static_cast<std::size_t>(data.order[static_cast<std::size_t>(row - 1)])] = g.RowCentre(row);
    }
    cv.SetPenColor(Qt::black);
    cv.SetPenWidth(1);
    cv.SetPenStyle(platform::PenStyle::Solid);
    for (int row = 1; row <= n; ++row) {
        cv.MoveTo(g.MatrixRight() + 3, g.RowCentre(row));
        cv.LineTo(g.treeLeft, g.RowCentre(row));
    }
    // The joins must come in the order they were made: a join may name an earlier group as its
    // part, whose position has to be known by then.
    for (std::size_t k = 0; k < data.joins.size(); ++k) {
        const ConceptJoin& j = data.joins[k];
        const auto a = static_cast<std::size_t>(j.a);
        const auto b = static_cast<std::size_t>(j.b);
        // The bracket goes from part a out to this height, down or up to part b's row and back to
        // where b ends.
        const int x = g.TreeX(j.height, largest);
        cv.MoveTo(xs[a], ys[a]);
        cv.LineTo(x, ys[a]);
        cv.LineTo(x, ys[b]);
        cv.LineTo(xs[b] - 1, ys[b]); // LineTo leaves out its end point
        const std::size_t made = static_cast<std::size_t>(n) + k + 1;
        xs[made] = x;
        // A later join attaches halfway between the two parts: rows at 20 and 40 put the group at
        // 30.
        ys[made] = (ys[a] + ys[b]) / 2;
    }

    // The axis of the heights.
    const int top = g.LegendTop();
    cv.MoveTo(g.treeLeft, top);
    cv.LineTo(g.treeRight + 1, top);
    SetChartFont(cv);
    cv.SetBrushClear();
    const double step = largest > 0 ? TickStep(largest) : 1;
    // Steps below 1 need decimals to differ in print: 0.5 gets one, 0.05 gets two.
    const int decimals = step < 1 ? static_cast<int>(std::ceil(-std::log10(step))) : 0;
    // The tiny allowance keeps the last tick when rounding puts k * step a hair above the largest
    // height. With a largest of 0, the tick at 0 is the only one.
    for (int k = 0; k * step <= largest * (1 + 1e-12) || k == 0; ++k) {
        const int x = g.TreeX(k * step, largest);
        cv.MoveTo(x, top);
        cv.LineTo(x, top + 5);
        TextCentred(cv, x, top + LegendBar + 2, io::FixedText(k * step, decimals));
    }
    cv.TextOut(g.treeLeft, top + LegendBar + 2 + 2 * (g.textHeight + 2),
               QStringLiteral("Gruppen: mittlerer Abstand D"));
}

} // namespace

// A pair number of 0 means that no two concepts are compared: DrawMatrix frames cells only when
// both are above 0. The joins refer to the concepts of these distances, and the order is derived
// from the joins, so the three must be computed in this sequence.
DistanceChartData DistanceChartOf(const responce& record, int pairA, int pairB) {
    DistanceChartData data;
    const int n = std::clamp<int>(record.ConceptCount, 0, MaxConcepts);
    const int m = std::clamp<int>(record.ScaleCount, 0, MaxScales);
    for (int c = 1; c <= n; ++c) {
        data.labels << QString::number(c) + QStringLiteral(". ") + ToQ(record.ConceptNames[c]);
    }
    data.distances = ConceptDistances(record.Ratings, n, m);
    data.joins = AverageLinkage(data.distances);
    data.order = LeafOrder(data.joins, n);
    data.pairA = pairA;
    data.pairB = pairB;
    return data;
}

// Maps a height to the axis in proportion: with the tree from 400 to 700, a height of 30 out of 60
// lies at 550. When every height is 0 the whole tree falls on its left edge.
int DistanceChartGeometry::TreeX(double height, double largest) const {
    if (largest <= 0) {
        return treeLeft;
    }
    return treeLeft + static_cast<int>(std::lround(height / largest * (treeRight - treeLeft)));
}

// Returns row and column counted from 1, or {0, 0} outside the matrix. These are places in the
// matrix; `order` turns them into concept numbers. With the matrix starting at x = 100 and cells
// of 20 pixels, x = 139 gives column 2. The free pixel between cells counts towards the cell
// before it.
std::pair<int, int> DistanceChartGeometry::CellAt(QPoint p) const {
    if (cellWidth <= 0 || cellHeight <= 0 || p.x() < matrixLeft || p.y() < matrixTop || p.x() >= MatrixRight() ||
        p.y() >= MatrixBottom()) {
        return {0, 0};
    }
    return {(p.y() - matrixTop) / cellHeight + 1, (p.x() - matrixLeft) / cellWidth + 1};
}

DistanceChartGeometry ComputeDistanceChart(int width, int height, int count, int labelWidth, int textHeight) {
    DistanceChartGeometry g;
    g.count = std::max(count, 0);
    g.textHeight = textHeight;
    g.left = Margin;
    // Labels take at most two fifths of the width, 400 of 1000 pixels; DrawMatrix shortens longer
    // ones with FittedLabel.
    g.labelWidth = std::clamp(labelWidth, 0, width * 2 / 5);
    g.headTop = Margin;
    g.matrixTop = g.headTop + textHeight + 4;
    g.matrixLeft = g.left + g.labelWidth + Margin;
    const int treeWidth = std::max(MinTreeWidth, width / 5);
    // Half a tick label beyond the axis's end.
    const int tickRoom = 16;
    const int roomAcross = width - g.matrixLeft - TreeGap - treeWidth - tickRoom - Margin;
    // Subtracts what lies below the matrix, such as the legend, so that it still fits into the
    // height.
    const int roomDown = height - g.matrixTop - (g.Bottom() - g.MatrixBottom()) - Margin;
    const int n = std::max(g.count, 1);
    const int across = std::max(1, roomAcross / n);
    const int down = std::max(1, roomDown / n);
    // Rows try to be tall enough for a label even where the columns are narrow, but never taller
    // than the height or MaxCell allows. With across 12, down 30 and a text height of 13, cells
    // become 12 wide and 15 high; with across 60 and down 50 they are 44 by 44.
    g.cellHeight = std::clamp(std::max(across, textHeight + 2), 1, std::min(down, MaxCell));
    g.cellWidth = std::min(across, g.cellHeight);
    g.treeLeft = g.MatrixRight() + TreeGap;
    // The tree starts at the actual edge of the matrix, so width the cells did not use goes to it,
    // up to MaxTreeWidth. It stays at least one pixel wide in a window that is too small.
    g.treeRight = std::max(g.treeLeft + 1, std::min(width - Margin - tickRoom, g.treeLeft + MaxTreeWidth));
    return g;
}

DistanceChartGeometry LayOutDistanceChart(platform::Canvas& cv, int width, int height, const DistanceChartData& data) {
    int widest = 0;
    // The marked labels are bold: measured so, all of them, so that a new pair needs no new layout.
    SetChartFont(cv, Qt::black, platform::StyleBold);
    for (const QString& label : data.labels) {
        widest = std::max(widest, cv.TextWidth(label));
    }
    // Umlaut capitals and descenders together measure the full height a label can need.
    const int textHeight = cv.TextHeight(QStringLiteral("ÄÖÜgj"));
    SetChartFont(cv);
    return ComputeDistanceChart(width, height, static_cast<int>(data.order.size()), widest, textHeight);
}

void DrawDistanceChart(platform::Canvas& cv, const DistanceChartGeometry& g, const DistanceChartData& data) {
    // A geometry laid out for another number of concepts would index past the end of `order`, so
    // nothing is drawn until the layout matches.
    if (g.count == 0 || static_cast<int>(data.order.size()) != g.count) {
        return;
    }
    // DrawMatrix sets colour and width for its frames but not the style, so a dotted pen left on
    // the canvas would show there.
    cv.SetPenStyle(platform::PenStyle::Solid);
    DrawMatrix(cv, g, data);
    DrawTree(cv, g, data);
}

QString FittedLabel(const platform::Canvas& cv, const QString& text, int width) {
    if (cv.TextWidth(text) <= width) {
        return text;
    }
    // The longest start that fits with the ellipsis, found by halving: a label may be very long.
    const QString ellipsis = QStringLiteral("…");
    // A start of `fits` characters is taken to fit and one of `tooLong` is known not to; halving
    // keeps that true until they are neighbours. If 6 of 10 characters fit, the tries are 5, 7 and
    // 6. When not even one character fits, the ellipsis stands alone, even if it is wider than
    // `width`.
    qsizetype fits = 0;
    qsizetype tooLong = text.size();
    while (tooLong - fits > 1) {
        const qsizetype mid = (fits + tooLong) / 2;
        if (cv.TextWidth(text.left(mid) + ellipsis) <= width) {
            fits = mid;
        } else {
            tooLong = mid;
        }
    }
    return text.left(fits) + ellipsis;
}

} // namespace korva::charts
