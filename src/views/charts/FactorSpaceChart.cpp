/*
 * Turns the engine's loadings and factor scores into the drawn chart: first the axes with their
 * pole words, then one mark per concept. For each factor the scales are sorted into the shared
 * Fanal::ScaleOrder, and the labels are read through that order, so the sort has to come directly
 * before the labels of the same factor. The next factor overwrites the order, and after a chart it
 * is that of factor 3. Scales, concepts and factors are all numbered from 1.
 */
#include "views/charts/FactorSpaceChart.h"

#include "analysis/Fanal.h"
#include "case/Text.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace korva {

namespace geo = FasGeometry;

namespace {

// Blue belongs to factor 1, green to factor 2 and red to factor 3, for the labels as well as for
// the lines of a concept. Without colour, black replaces all three.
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

// Ranks the scales by the size of their loading on one factor, ignoring the sign. Loadings of 0.3,
// -0.8 and 0.5 give the order 2, 3, 1. Fanal::Loadings stays untouched; NextVec and ScaleOrder are
// overwritten.
void SortScalesByLoading(const responce& record, std::uint8_t factor) {
    // Exchange sort on a scratch copy of the row: a pair is exchanged only when the earlier one is
    // strictly smaller, so scales with equal loadings keep their scale order.
    const int m = ScaleCount(record);
    for (int s = 1; s <= m; ++s) {
        Fanal::ScaleOrder[s] = static_cast<std::uint8_t>(s);
        Fanal::NextVec[s] = Fanal::Loadings[factor][s];
    }
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 1; i < m; ++i) {
            // The strict comparison also lets the loop end: equal neighbours would otherwise be
            // exchanged in every pass.
            if (std::fabs(Fanal::NextVec[i]) < std::fabs(Fanal::NextVec[i + 1])) {
                std::swap(Fanal::NextVec[i], Fanal::NextVec[i + 1]);
                std::swap(Fanal::ScaleOrder[i], Fanal::ScaleOrder[i + 1]);
                exchanged = true;
            }
        }
    }
}

// Takes a rank in ScaleOrder, not a scale number, so the order must be that of the same factor.
// The loading is passed on with its sign, which the ranking ignored.
void GetPoleTexts(const responce& record, QString& First, QString& Second, std::uint8_t factor, std::uint8_t position) {
    const int s = Fanal::ScaleOrder[position];
    const geo::PoleTexts poles = geo::OrientPoles(ToQ(record.ScaleNames[s]), Fanal::Loadings[factor][s]);
    First = poles.First;
    Second = poles.Second;
}

// Labels both ends of a factor's axis with the scales whose absolute loading reaches satLimit, the
// limit itself included. With loadings of 0.3, -0.8 and 0.5 and a limit of 0.5, scale 2 gets place
// 1 and scale 3 place 2. Since the strongest come first, the places have no gaps.
void DrawPoleLabels(platform::Canvas& canvas, const geo::View& v, double satLimit, const responce& record,
                    std::uint8_t factor) {
    SortScalesByLoading(record, factor);
    int n = 0;
    for (int i = 1; i <= ScaleCount(record); ++i) {
        const int s = Fanal::ScaleOrder[i];
        if (std::fabs(Fanal::Loadings[factor][s]) >= satLimit) {
            ++n;
            QString First;
            QString Second;
            GetPoleTexts(record, First, Second, factor, static_cast<std::uint8_t>(i));
            const QPoint a = geo::LabelPosition(v, factor, true, n);
            canvas.TextOut(a.x(), a.y(), First);
            const QPoint b = geo::LabelPosition(v, factor, false, n);
            canvas.TextOut(b.x(), b.y(), Second);
        }
    }
}

void DrawAxes(platform::Canvas& canvas, const geo::View& v, const FactorSpaceOptions& options, const responce& record) {
    const bool colour = options.colour;

    const QColor first = colour ? Blue : Black;
    canvas.SetPenColor(first);
    canvas.SetPenWidth(2);
    canvas.SetPenStyle(platform::PenStyle::Solid);
    canvas.SetFont(QStringLiteral("Times New Roman"), 8, first);

    const geo::Segment axis1 = geo::AxisLine(v, 1);
    canvas.MoveTo(axis1.from.x(), axis1.from.y());
    canvas.LineTo(axis1.to.x(), axis1.to.y());
    DrawPoleLabels(canvas, v, options.satLimit, record, 1);

    // Without colour, the black pen and font set for factor 1 simply stay in use.
    if (colour) {
        canvas.SetPenColor(Green);
        canvas.SetFontColor(Green);
    }
    const geo::Segment axis2 = geo::AxisLine(v, 2);
    canvas.MoveTo(axis2.from.x(), axis2.from.y());
    canvas.LineTo(axis2.to.x(), axis2.to.y());
    DrawPoleLabels(canvas, v, options.satLimit, record, 2);

    // Factor 3 gets labels but no axis line, so only the font colour changes.
    if (colour) {
        canvas.SetFontColor(Red);
    }
    DrawPoleLabels(canvas, v, options.satLimit, record, 3);
}

// Concept c, whose plot values (its three scores in pixels) are PlotF1, PlotF2 and PlotF3.
void DrawConceptPoint(platform::Canvas& canvas, const geo::View& v, bool colour, const QString& name, double PlotF1,
                      double PlotF2, double PlotF3, bool showName) {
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
    // Needs no MoveTo: the pen still stands at F, where the line from A2 ended.
    canvas.LineTo(mark.P.x(), mark.P.y());

    // Back to solid for the circle, which would otherwise get the dotted outline of the lines. It
    // keeps the colour of the last line.
    canvas.SetPenStyle(platform::PenStyle::Solid);
    canvas.Ellipse(mark.circle.left, mark.circle.top, mark.circle.right, mark.circle.bottom);

    if (showName) {
        canvas.TextOut(mark.name.x(), mark.name.y(), name);
    }
}

} // namespace

void DrawFactorSpace(platform::Canvas& canvas, const geo::View& view, const FactorSpaceOptions& options,
                     const responce& record) {
    // With an axis range of 0 (all factor-1 scores 0, or the zoom at 0) both scales are 0 instead of
    // a division by zero: the axes and labels are drawn as always and every concept at the origin.
    const geo::PixelScales scales = geo::ScalesFor(view, options.axisRange);

    DrawAxes(canvas, view, options, record);

    // Has to follow DrawAxes, which leaves a pen of width 2 and a larger font in the colour of its
    // last labels.
    canvas.SetPenWidth(1);
    canvas.SetFont(QStringLiteral("Small Fonts"), 6, Black);
    for (int c = 1; c <= ConceptCount(record); ++c) {
        // Factors 1 and 2 share one scale, so equal scores on them give equal plot values; the
        // height has a scale of its own.
        DrawConceptPoint(canvas, view, options.colour, ToQ(record.ConceptNames[c]),
                         Fanal::FactorScores[c][1] * scales.plane, Fanal::FactorScores[c][2] * scales.plane,
                         Fanal::FactorScores[c][3] * scales.height, options.showNames);
    }
}

// Scores of 0.4, -1.2 and 0.9 on factor 1 give 1.2. Without concepts the result is 0, which
// DrawFactorSpace accepts.
double OpeningAxisRange(const responce& record) {
    double range = 0.0;
    for (int c = 1; c <= ConceptCount(record); ++c) {
        if (std::fabs(Fanal::FactorScores[c][1]) > range) {
            range = std::fabs(Fanal::FactorScores[c][1]);
        }
    }
    return range;
}

} // namespace korva
