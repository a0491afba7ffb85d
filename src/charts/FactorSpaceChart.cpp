/*
 * Draws the concepts and the axis labels of a case in two ways: directly at the computed
 * positions, or for a page with labels moved apart. SortPoles must have ranked the scales of the
 * same loadings before either drawing runs, and OpeningAxisRange can supply the range from which
 * the pixel scales are derived. The helpers share the canvas's current pen and font, so the order
 * of the calls decides the colours and the measured text widths.
 */
#include "charts/FactorSpaceChart.h"

#include "analysis/Fanal.h"
#include "case/Text.h"
#include "charts/PageLabels.h"
#include "platform/Canvas.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace korva::charts {

using cases::ToQ;

namespace geo = FasGeometry;

namespace {

const QColor Black(0, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

// The counts of the case, never beyond what the arrays hold.
int ScaleCount(const responce& record) {
    return std::min<int>(record.ScaleCount, Fanal::MaxScales);
}
int ConceptCount(const responce& record) {
    return std::min<int>(record.ConceptCount, Fanal::MaxConcepts);
}

// `position` is a rank in the sorted order, not a scale number; the scale is looked up from it.
// Factors count from 1 here and in the loadings, but from 0 in `poles`. The loading is passed on
// with its sign, although the ranking and the limit test use its absolute value.
void GetPoleTexts(const responce& record, const FactorSpaceValues& values, QString& First, QString& Second,
                  std::uint8_t factor, std::uint8_t position) {
    const int s = values.poles[factor - 1][position];
    const geo::PoleTexts poles = geo::OrientPoles(ToQ(record.ScaleNames[s]), values.loadings[factor][s]);
    First = poles.First;
    Second = poles.Second;
}

// Labels both ends of one axis in the font and colour already set on the canvas. With ranked
// loadings 0.8, -0.6 and 0.3 and a limit of 0.5, the first two scales get a word at each end, in
// label places 1 and 2.
void DrawPoleLabels(platform::Canvas& canvas, const geo::View& v, double satLimit, const responce& record,
                    const FactorSpaceValues& values, std::uint8_t factor) {
    const Fanal::ScaleOrderArray& order = values.poles[factor - 1];
    int n = 0;
    for (int i = 1; i <= ScaleCount(record); ++i) {
        const int s = order[i];
        if (std::fabs(values.loadings[factor][s]) >= satLimit) {
            // Counts accepted scales separately from the rank, so that the label places are filled
            // without gaps whatever the order holds.
            ++n;
            QString First;
            QString Second;
            GetPoleTexts(record, values, First, Second, factor, static_cast<std::uint8_t>(i));
            const QPoint a = geo::LabelPosition(v, factor, true, n);
            canvas.TextOut(a.x(), a.y(), First);
            const QPoint b = geo::LabelPosition(v, factor, false, n);
            canvas.TextOut(b.x(), b.y(), Second);
        }
    }
}

// Sets the font once and afterwards changes only its colour. Without colour, the black chosen at
// the start stays in force for the three factors.
void DrawAxes(platform::Canvas& canvas, const geo::View& v, const FactorSpaceOptions& options, const responce& record,
              const FactorSpaceValues& values) {
    const bool colour = options.colour;

    const QColor first = colour ? Blue : Black;
    canvas.SetPenColor(first);
    canvas.SetPenWidth(2);
    canvas.SetPenStyle(platform::PenStyle::Solid);
    canvas.SetFont(QStringLiteral("Times New Roman"), 8, first);

    const geo::Segment axis1 = geo::AxisLine(v, 1);
    canvas.MoveTo(axis1.from.x(), axis1.from.y());
    canvas.LineTo(axis1.to.x(), axis1.to.y());
    DrawPoleLabels(canvas, v, options.satLimit, record, values, 1);

    if (colour) {
        canvas.SetPenColor(Green);
        canvas.SetFontColor(Green);
    }
    const geo::Segment axis2 = geo::AxisLine(v, 2);
    canvas.MoveTo(axis2.from.x(), axis2.from.y());
    canvas.LineTo(axis2.to.x(), axis2.to.y());
    DrawPoleLabels(canvas, v, options.satLimit, record, values, 2);

    // Factor 3 gets labels but no axis line, so only the font colour changes and the pen keeps the
    // colour of the second axis.
    if (colour) {
        canvas.SetFontColor(Red);
    }
    DrawPoleLabels(canvas, v, options.satLimit, record, values, 3);
}

// Concept c, whose plot values (its three scores in pixels) are PlotF1, PlotF2 and PlotF3.
void DrawConceptPoint(platform::Canvas& canvas, const geo::View& v, bool colour, const QString& name, double PlotF1,
                      double PlotF2, double PlotF3, bool showName) {
    // The plot values are already in pixels; the caller has multiplied the scores by the view's
    // scales.
    const geo::ConceptMark mark = geo::MarkConcept(v, PlotF1, PlotF2, PlotF3);

    canvas.SetPenColor(colour ? Blue : Black);
    canvas.SetPenStyle(platform::PenStyle::Dot);
    canvas.MoveTo(mark.A1.x(), mark.A1.y());
    canvas.LineTo(mark.F.x(), mark.F.y());

    if (colour) {
        canvas.SetPenColor(Green);
    }
    canvas.MoveTo(mark.A2.x(), mark.A2.y());
    canvas.LineTo(mark.F.x(), mark.F.y());

    if (colour) {
        canvas.SetPenColor(Red);
    }
    // Goes on from mark.F, where the line before ended. A MoveTo or another line put in between
    // would change where this one starts.
    canvas.LineTo(mark.P.x(), mark.P.y());

    // Ends the dotted style before the circle, which keeps the colour of the last line. The pen is
    // therefore solid again when the function returns.
    canvas.SetPenStyle(platform::PenStyle::Solid);
    canvas.Ellipse(mark.circle.left, mark.circle.top, mark.circle.right, mark.circle.bottom);

    if (showName) {
        canvas.TextOut(mark.name.x(), mark.name.y(), name);
    }
}

// Measures with the canvas's own device where there is one, because the same font can have other
// pixel widths on a printer than on the screen. The font must be set on the canvas before the
// call; a text that fits comes back whole.
QString Shortened(const platform::Canvas& canvas, const QString& text, int width) {
    const QFontMetrics fm =
        canvas.Device() != nullptr ? QFontMetrics(canvas.Font(), canvas.Device()) : QFontMetrics(canvas.Font());
    return fm.elidedText(text, Qt::ElideRight, width);
}

// The pole words of one end of an axis, one under the other, as one block.
struct PoleBlock {
    QStringList lines;
    QColor color;
    QRect box;
};

// Builds at most six blocks, two for each factor, and draws nothing. The label font must already
// be set, since both the shortening and the box widths are measured with it.
std::vector<PoleBlock> PoleBlocks(platform::Canvas& canvas, const geo::View& v, const FactorSpaceOptions& options,
                                  const responce& record, const FactorSpaceValues& values, int line, int maxWidth) {
    const QColor colours[] = {Blue, Green, Red};
    std::vector<PoleBlock> blocks;
    for (std::uint8_t factor = 1; factor <= 3; ++factor) {
        for (const bool first : {true, false}) {
            PoleBlock block;
            block.color = options.colour ? colours[factor - 1] : Black;
            const Fanal::ScaleOrderArray& order = values.poles[factor - 1];
            for (int i = 1; i <= ScaleCount(record); ++i) {
                // The test does not depend on the end of the axis, so both blocks of a factor have
                // the same number of lines, strongest scale first.
                if (std::fabs(values.loadings[factor][order[i]]) >= options.satLimit) {
                    QString First;
                    QString Second;
                    GetPoleTexts(record, values, First, Second, factor, static_cast<std::uint8_t>(i));
                    block.lines << Shortened(canvas, first ? First : Second, maxWidth);
                }
            }
            // A factor with no scale at the limit gives no block, which keeps empty boxes out of
            // the later placing.
            if (block.lines.isEmpty()) {
                continue;
            }
            int width = 0;
            for (const QString& text : block.lines) {
                width = std::max(width, canvas.TextWidth(text));
            }
            // The box starts at the place of the first label and is as wide as its widest line.
            // Three words with a line height of 12 make it 36 high.
            block.box = QRect(geo::LabelPosition(v, factor, first, 1, line),
                              QSize(width, line * static_cast<int>(block.lines.size())));
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

} // namespace

// `m` is not limited here, so the caller must keep it within the arrays. Entry 0 and the entries
// above `m` stay as they were. Loadings 0.3, -0.8 and 0.5 give the order 2, 3, 1 and leave -0.8,
// 0.5, 0.3 in `scratch`, signs kept.
void SortScalesByLoading(const Fanal::LoadingMatrix& loadings, int factor, int m, Fanal::ScaleOrderArray& order,
                         Fanal::Vector& scratch) {
    for (int s = 1; s <= m; ++s) {
        order[s] = static_cast<std::uint8_t>(s);
        scratch[s] = loadings[factor][s];
    }
    // A pair is exchanged only when the earlier one is strictly smaller.
    bool exchanged = true;
    // Passes repeat until one makes no exchange. Exchanging equal values as well would keep this
    // loop running for ever.
    while (exchanged) {
        exchanged = false;
        for (int i = 1; i < m; ++i) {
            if (std::fabs(scratch[i]) < std::fabs(scratch[i + 1])) {
                std::swap(scratch[i], scratch[i + 1]);
                std::swap(order[i], order[i + 1]);
                exchanged = true;
            }
        }
    }
}

// Each sorted order is copied out before the next factor overwrites `order`. Entries the sort does
// not touch are copied too, with whatever the caller left in them.
PoleOrders SortPoles(const Fanal::LoadingMatrix& loadings, int m, Fanal::ScaleOrderArray& order,
                     Fanal::Vector& scratch) {
    m = std::clamp(m, 0, Fanal::MaxScales);
    PoleOrders poles{};
    for (int f = 1; f <= 3; ++f) {
        SortScalesByLoading(loadings, f, m, order, scratch);
        poles[static_cast<std::size_t>(f - 1)] = order;
    }
    return poles;
}

// The local arrays start at zero, so entry 0 and the entries above `m` are 0 in the returned
// orders.
PoleOrders SortPoles(const Fanal::LoadingMatrix& loadings, int m) {
    Fanal::ScaleOrderArray order{};
    Fanal::Vector scratch{};
    return SortPoles(loadings, m, order, scratch);
}

void DrawFactorSpace(platform::Canvas& canvas, const geo::View& view, const FactorSpaceOptions& options,
                     const responce& record, const FactorSpaceValues& values) {
    // With an axis range of 0 (all factor-1 scores 0, or the zoom at 0) both scales are 0 instead of
    // a division by zero: the axes and labels are drawn as always and every concept at the origin.
    const geo::PixelScales scales = geo::ScalesFor(view, options.axisRange);

    DrawAxes(canvas, view, options, record, values);

    // DrawAxes leaves a pen of width 2 and its own font and colour behind; the concepts need these
    // set anew.
    canvas.SetPenWidth(1);
    canvas.SetFont(QStringLiteral("Small Fonts"), 6, Black);
    for (int c = 1; c <= ConceptCount(record); ++c) {
        // Factors 1 and 2 share one scale and factor 3 has its own. With a plane scale of 40, a
        // score of 1.5 lies 60 pixels along its axis.
        DrawConceptPoint(canvas, view, options.colour, ToQ(record.ConceptNames[c]), values.scores[c][1] * scales.plane,
                         values.scores[c][2] * scales.plane, values.scores[c][3] * scales.height, options.showNames);
    }
}

// Works in an order the placing depends on: the points are collected while they are drawn, then
// the pole blocks are moved apart, and last the names are placed with both as input.
void DrawFactorSpaceForPage(platform::Canvas& canvas, const geo::View& view, const FactorSpaceOptions& options,
                            const responce& record, const FactorSpaceValues& values, int pt, int maxLabelWidth) {
    const geo::PixelScales scales = geo::ScalesFor(view, options.axisRange);

    // Lines and points first, the labels over them.
    canvas.SetPenColor(options.colour ? Blue : Black);
    canvas.SetPenWidth(2);
    canvas.SetPenStyle(platform::PenStyle::Solid);
    for (const int factor : {1, 2}) {
        if (factor == 2 && options.colour) {
            canvas.SetPenColor(Green);
        }
        const geo::Segment axis = geo::AxisLine(view, factor);
        canvas.MoveTo(axis.from.x(), axis.from.y());
        canvas.LineTo(axis.to.x(), axis.to.y());
    }
    canvas.SetPenWidth(1);
    std::vector<QPoint> points;
    QStringList names;
    for (int c = 1; c <= ConceptCount(record); ++c) {
        const double a = values.scores[c][1] * scales.plane;
        const double b = values.scores[c][2] * scales.plane;
        const double h = values.scores[c][3] * scales.height;
        // The name is left out here because its place can be found only when the points and the
        // pole blocks are known.
        DrawConceptPoint(canvas, view, options.colour, QString(), a, b, h, false);
        points.push_back(geo::MarkConcept(view, a, b, h).P);
    }

    // Must come before PoleBlocks, which measures its words in the current font.
    canvas.SetFont(QStringLiteral("Times New Roman"), pt, Black);
    const int line = canvas.TextHeight(QStringLiteral("Ag"));
    std::vector<PoleBlock> blocks = PoleBlocks(canvas, view, options, record, values, line, maxLabelWidth);
    std::vector<QRect> boxes;
    for (const PoleBlock& block : blocks) {
        boxes.push_back(block.box);
    }
    // From here on the positions in `boxes` count; the box inside each block still holds the place
    // before the separation. Both lists keep the same index, so boxes[i] belongs to blocks[i].
    SeparateBlocks(boxes, line);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        canvas.SetFontColor(blocks[i].color);
        for (int k = 0; k < blocks[i].lines.size(); ++k) {
            canvas.TextOut(boxes[i].left(), boxes[i].top() + k * line, blocks[i].lines[k]);
        }
    }

    if (!options.showNames) {
        return;
    }
    // The names use another typeface, so their line height is measured again instead of taking
    // that of the pole words.
    canvas.SetFont(QStringLiteral("Tahoma"), pt, Black);
    const int nameLine = canvas.TextHeight(QStringLiteral("Ag"));
    for (int c = 1; c <= ConceptCount(record); ++c) {
        // Runs over the same concepts as the loop that filled `points`, so that names[i] belongs
        // to points[i]; both start at 0 for concept 1.
        names << Shortened(canvas, ToQ(record.ConceptNames[c]), maxLabelWidth);
    }
    // Measures in whatever font is current when it is called, so the name font must stay set until
    // the labels are placed.
    const auto width = [&canvas](const QString& text) { return canvas.TextWidth(text); };
    for (const PageLabel& label : PlacePageLabels(points, names, width, nameLine, boxes)) {
        for (int k = 0; k < label.lines.size(); ++k) {
            canvas.TextOut(label.box.left(), label.box.top() + k * nameLine, label.lines[k]);
        }
    }
}

// Scores 0.4, -1.7 and 1.2 give 1.7. Without concepts the result is 0, which the drawing accepts.
// Scores on factor 2 are not considered, so a concept with a larger one can lie beyond the end of
// that axis.
double OpeningAxisRange(const responce& record, const Fanal::FactorScoreMatrix& scores) {
    double range = 0.0;
    for (int c = 1; c <= ConceptCount(record); ++c) {
        if (std::fabs(scores[c][1]) > range) {
            range = std::fabs(scores[c][1]);
        }
    }
    return range;
}

} // namespace korva::charts
