/*
 * Adds the report section on the distances between a case's concepts, starting on a page of its
 * own. One pair of concepts is proposed first and goes into the chart data, and the figure, the
 * scale-by-scale table and the matrix of D are all fed from that data. Each part is placed at the
 * page cursor p.y and moves it down, so the order of the calls is the order on paper.
 */
#include "report/DistanceSection.h"

#include "case/ConceptPair.h"
#include "case/Text.h"
#include "charts/DistanceChart.h"
#include "io/Format.h"
#include "io/NumberText.h"
#include "report/PageLayout.h"

#include <algorithm>

namespace korva::report {

using cases::ToQ;

namespace {

// Reads the pair back from the chart data instead of taking it as parameters, so the table
// compares the pair that the chart was given.
void PairPart(Pages& p, const responce& r, const charts::DistanceChartData& data) {
    const int a = data.pairA;
    const int b = data.pairB;
    const int m = std::clamp<int>(r.ScaleCount, 0, MaxScales);
    Table t;
    t.caption = QStringLiteral("Zwei Begriffe im Vergleich");
    t.rows.push_back({QStringLiteral("Skalen"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A − B")});
    for (const RatingDifference& d : DifferencesByScale(r.Ratings, m, a, b)) {
        t.rows.push_back({QString::number(d.scale) + QStringLiteral(". ") + ToQ(r.ScaleNames[d.scale]),
                          QString::number(d.a), QString::number(d.b), QString::number(d.difference)});
    }
    // The three number columns take at least 70 pixels each, and the labels may use at most what
    // is left of the page width before they wrap.
    SizeColumns(p, t, p.Width() - 3 * 70, 70);
    const QString text =
        io::Format(u"A ist %1, B ist %2; ihr Abstand D beträgt %3. Die Skalen nach der Größe des "
                   u"Unterschieds der beiden Antworten, der größte zuerst.",
                   data.labels.value(a - 1), data.labels.value(b - 1), io::FixedText(data.distances(a, b), 2));
    TableSection(p, QStringLiteral("Zwei Begriffe im Vergleich"), text, {t});
}

} // namespace

// A case with fewer than two concepts has no pair to measure; it returns before StartPage, so no
// empty page is left behind.
void DistanceSection(Pages& p, const responce& r, const QStringList& compared) {
    const auto [a, b] = cases::ProposedConceptPair(r, compared);
    const charts::DistanceChartData data = charts::DistanceChartOf(r, a, b);
    const int n = data.distances.Count();
    if (n < 2) {
        return;
    }
    p.StartPage();
    p.Heading(QStringLiteral("Abstände der Begriffe"), 400);
    p.Paragraph(QStringLiteral(
        "Wie nah die Begriffe einander liegen. Der Abstand D zweier Begriffe ist die Wurzel aus der Summe der "
        "quadrierten Unterschiede ihrer Antworten über alle Skalen (0 bis 100 je Skala), wie beim Vergleich von "
        "Fällen. Die Matrix zeigt D für jedes Paar, dunkel für nahe, hell für ferne Begriffe. Der Baum daneben "
        "fasst die Begriffe schrittweise zu Gruppen zusammen, jeweils die zwei Gruppen mit dem kleinsten "
        "mittleren Abstand zwischen ihren Begriffen, auf der Höhe dieses Abstands; die Zeilen der Matrix folgen "
        "seinen Blättern. Rot umrandet: die beiden Begriffe, die unten verglichen werden."));

    // Laid out for the room on the page, in the pages' pixels: the chart comes out as in the window.
    const int width = p.Width();
    // The figure fills the room left, less 12 pixels, but grows no taller than its width plus 80
    // and no smaller than 240. With 700 pixels of room and a width of 674 it is min(688, 754) =
    // 688 high.
    const int height = std::max(240, std::min(p.Room() - 12, width + 80));
    // Figure runs this on a probe canvas to find the extent and, when painting, again on the page,
    // so it must draw the same each time.
    const auto draw = [&data, width, height](platform::Canvas& cv) {
        charts::DrawDistanceChart(cv, charts::LayOutDistanceChart(cv, width, height, data), data);
    };
    // The drawing starts 4 pixels below the cursor, so the 16 added leave a gap of 12 under it.
    p.y += p.Figure(draw, QRect(p.Left(), p.y + 4, width, height)) + 16;

    PairPart(p, r, data);

    TableSection(p, QStringLiteral("Abstände D"),
                 QStringLiteral("D jedes Paars von Begriffen, in der Reihenfolge der Begriffe; die Spalten tragen "
                                "ihre Nummern."),
                 MatrixBlocks(p, QStringLiteral("Abstände D"), QStringLiteral("Begriffe"), data.labels, n,
                              [&data](int i, int j) { return io::FixedText(data.distances(i, j), 1); }));
}

} // namespace korva::report
