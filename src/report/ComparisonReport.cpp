/*
 * Builds the PDF that compares several cases on the scales and concepts they have in common, and
 * writes it to a file. WriteComparisonReport calls RenderComparisonReport, which prints the list
 * of cases, then a profile chart with its key for each shared concept, and then the distances
 * between the cases. The matching, means and distances come ready in study::Comparison; the code
 * here arranges and formats them. The cases must be passed in the order the comparison was made
 * from, because both are joined by position. Cases, concepts and scales are numbered from 1 for
 * the reader and in most calls, while the vectors start at 0.
 */
#include "report/ComparisonReport.h"

#include "case/Text.h"
#include "charts/ComparisonChart.h"
#include "io/Format.h"
#include "io/NumberText.h"
#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "report/PageLayout.h"
#include "report/ProfileFigure.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace korva::report {

using cases::ToQ;

namespace {

// The number i counts the shared concepts from 1 to ConceptCount(), not the concepts of a single
// case.
QString ConceptText(const study::Comparison& comparison, int i) {
    return ToQ(comparison.match.concepts[static_cast<std::size_t>(i - 1)]);
}

// The two case numbers as the list of cases gives them, for example "1 – 3".
QString PairText(const study::Comparison::Pair& pair) {
    return io::Format(u"%1 – %2", pair.a, pair.b);
}

// Gives the extent of the comparison and what was left out of it, then the numbered list of cases
// that the later sections refer to.
void Heading(Pages& p, std::span<const study::StudyCase> cases, const study::Comparison& comparison) {
    const study::CaseMatch& match = comparison.match;
    p.Title(QStringLiteral("Semantisches Differential – Vergleich"));
    const QString leftOut = study::LeftOutNote(match);
    p.Facts({
        {QStringLiteral("Fälle"), QString::number(cases.size())},
        {QStringLiteral("Umfang"),
         io::Format(u"%1 Skalen, %2 Begriffe in allen Fällen", match.ScaleCount(), match.ConceptCount())},
        {QStringLiteral("Ausgelassen"), leftOut.isEmpty() ? QStringLiteral("–") : leftOut},
        {QStringLiteral("Bericht erstellt"), platform::TodayShortDate()},
    });

    Table t;
    t.caption = QStringLiteral("Fälle");
    t.rows.push_back({QStringLiteral("Nr."), QStringLiteral("Name"), QStringLiteral("Geburtsdatum"),
                      QStringLiteral("Testdatum"), QStringLiteral("Datei")});
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const responce& r = cases[k].record;
        // The number k + 1 is the one ComparedCaseKey puts into the chart keys, so both must
        // follow the order of the cases.
        t.rows.push_back({QString::number(k + 1), OrDash(r.Name), OrDash(r.BirthDate), OrDash(r.TestDate),
                          QFileInfo(cases[k].file).fileName()});
    }
    // Number and dates as wide as they need; name and file share the rest.
    const int number = p.ColumnWidth(t, 0) + 8;
    const int birth = p.ColumnWidth(t, 2) + 8;
    const int test = p.ColumnWidth(t, 3) + 8;
    // At least 120 stays for name and file, even if the other columns are wide.
    const int rest = std::max(120, p.Width() - number - birth - test);
    // The file name takes what it needs but no more than half, and the name gets the remainder.
    // With 500 to share, a file name needing 320 gets 250 and leaves 250; one needing 150 leaves
    // 350 for the name.
    const int file = std::min(p.ColumnWidth(t, 4) + 8, rest / 2);
    // In the order of the head row: number, name, date of birth, test date, file.
    t.widths = {number, rest - file, birth, test, file};
    t.numeric = {true, false, false, false, false};
    TableSection(p, QStringLiteral("Fälle"),
                 QStringLiteral("Die verglichenen Fälle; ihre Nummern bezeichnen sie in den Grafiken und bei den "
                                "Abständen."),
                 {t});
}

// One chart for each shared concept, all with the same scales and height so that they can be
// compared with one another, and the key of the cases below each.
void ProfilesSection(Pages& p, std::span<const study::StudyCase> cases, const study::Comparison& comparison) {
    const study::CaseMatch& match = comparison.match;
    // Two cases: their lines say all; from three on the mean and its band show where the group lies.
    const bool showMean = cases.size() >= 3;
    const QString about =
        showMean ? QStringLiteral("Für jeden Begriff die Profile aller Fälle: jede Skala eine Zeile, 0 am "
                                  "linken, 100 am rechten Pol. Die schwarze Linie ist der Mittelwert der "
                                  "Fälle, das graue Band reicht eine Standardabweichung zu beiden Seiten.")
                 : QStringLiteral("Für jeden Begriff die Profile beider Fälle: jede Skala eine Zeile, 0 am "
                                  "linken, 100 am rechten Pol.");
    // 24 for each scale and 40 around them, within bounds: 10 scales give 280, 5 would give 160
    // and are raised to 200, 30 would give 760 and are held to 560.
    const int chartHeight = std::clamp(match.ScaleCount() * 24 + 40, 200, 560);
    // The heading stays with the first chart.
    p.Heading(QStringLiteral("Profile"), p.ParagraphHeight(about) + chartHeight + 80);
    p.Paragraph(about);
    QStringList scales;
    for (const std::string& scale : match.scales) {
        scales << ToQ(scale);
    }
    for (int i = 1; i <= match.ConceptCount(); ++i) {
        const charts::ComparisonChartData data = ComparisonChartOf(cases, comparison, i, showMean);
        // The same painter measures the key and later draws it, so the height set aside matches
        // the drawing. It refers to data, which lives until the end of this pass of the loop.
        const auto key = [&data, &p](platform::Canvas& cv) { charts::DrawComparisonKey(cv, data, 0, 0, p.Width()); };
        // Rounded up, so that a fraction of a pixel is not cut off.
        const int keyHeight = static_cast<int>(std::ceil(Pages::Extent(key).height()));
        // Asks for room for chart and key together, so that a concept's heading, lines and legend
        // are read on one page.
        p.Heading(io::Format(u"%1. %2", i, ConceptText(comparison, i)), chartHeight + keyHeight + 24);
        p.y += ProfileFigure(p, scales, p.y + 8, chartHeight,
                             [&data](platform::Canvas& cv, const charts::ProfileGeometry& g) {
                                 charts::DrawComparisonChart(cv, g, data);
                             }) +
               16;
        p.y += p.Figure(key, QRect(p.Left(), p.y, p.Width(), keyHeight + 8)) + 20;
    }
}

// Two cases have a single distance per concept, which fits one sorted list. For more cases a table
// of the totals comes first, then a matrix with pairs as rows and concepts as columns.
void DistancesSection(Pages& p, const study::Comparison& comparison) {
    const study::CaseMatch& match = comparison.match;
    const QString about = QStringLiteral(
        "Der Abstand D zweier Fälle bei einem Begriff ist die Wurzel aus der Summe der quadrierten Differenzen "
        "ihrer Antworten (0 bis 100) über alle Skalen; über alle Begriffe die Wurzel aus der Summe über alle "
        "Begriffe und Skalen.");
    if (comparison.caseCount == 2) {
        // Two cases form one pair, so the first entry is the whole list.
        const study::Comparison::Pair& pair = comparison.distances.front();
        Table t;
        t.caption = QStringLiteral("Abstände D");
        t.rows.push_back({QStringLiteral("Begriffe"), QStringLiteral("D")});
        // The rows are sorted by distance, but i remains the concept's number, so the labels match
        // the headings of the profiles.
        for (const int i : study::ConceptsByDistance(pair)) {
            t.rows.push_back({io::Format(u"%1. %2", i, ConceptText(comparison, i)),
                              io::FixedText(pair.perConcept[static_cast<std::size_t>(i - 1)], 2)});
        }
        // The total is not the sum of the rows above: it is the root of the summed squares.
        // Distances of 30 and 40 on two concepts make 50 in all.
        t.rows.push_back({QStringLiteral("Alle Begriffe"), io::FixedText(pair.total, 2)});
        SizeColumns(p, t, p.Width() - 120, 80);
        TableSection(p, QStringLiteral("Abstände"),
                     about + QStringLiteral(" Die Begriffe, die sich am meisten bewegt haben, stehen zuerst."), {t});
        return;
    }
    Table totals;
    totals.caption = QStringLiteral("Abstände D über alle Begriffe");
    totals.rows.push_back({QStringLiteral("Fälle"), QStringLiteral("D")});
    for (const study::Comparison::Pair& pair : comparison.distances) {
        totals.rows.push_back({PairText(pair), io::FixedText(pair.total, 2)});
    }
    SizeColumns(p, totals, p.Width() / 3, 80);
    TableSection(p, QStringLiteral("Abstände"), about + QStringLiteral(" Jede Zeile ein Paar von Fällen."), {totals});

    // The row labels follow the order of comparison.distances, because the cell function below
    // finds a pair by its row number.
    QStringList pairs;
    for (const study::Comparison::Pair& pair : comparison.distances) {
        pairs << PairText(pair);
    }
    TableSection(p, QStringLiteral("Abstände je Begriff"),
                 QStringLiteral("Die Spalten tragen die Nummern der Begriffe wie bei den Profilen."),
                 MatrixBlocks(p, QStringLiteral("Abstände D"), QStringLiteral("Fälle"), pairs, match.ConceptCount(),
                              [&comparison](int pairNo, int i) {
                                  // Both numbers arrive counted from 1 and are lowered by one for
                                  // the vectors.
                                  return io::FixedText(comparison.distances[static_cast<std::size_t>(pairNo - 1)]
                                                           .perConcept[static_cast<std::size_t>(i - 1)],
                                                       2);
                              }));
}

} // namespace

// Number, name and test date: the number ties the line to the list of cases, and the date tells
// apart cases of the same person. Missing texts become dashes.
QString ComparedCaseKey(const responce& record, int caseNo) {
    return io::Format(u"%1 %2, %3", caseNo, OrDash(record.Name), OrDash(record.TestDate));
}

// Gathers what one chart needs for one shared concept, numbered from 1. The scales, each profile's
// ratings, the means and the deviations are filled in the same scale order, so that entry s - 1
// means the same scale in all of them.
charts::ComparisonChartData ComparisonChartOf(std::span<const study::StudyCase> cases,
                                              const study::Comparison& comparison, int conceptNo, bool showMean) {
    const study::CaseMatch& match = comparison.match;
    charts::ComparisonChartData data;
    for (const std::string& scale : match.scales) {
        data.scales << ToQ(scale);
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        charts::ComparedProfile profile;
        profile.key = ComparedCaseKey(cases[k].record, static_cast<int>(k + 1));
        for (int s = 1; s <= match.ScaleCount(); ++s) {
            // The match translates the shared numbers into those of case k, since a scale or
            // concept may stand at another place in each case. Here k counts from 0, concept and
            // scale from 1.
            profile.ratings.push_back(match.Rating(cases, k, conceptNo, s));
        }
        data.profiles.push_back(std::move(profile));
    }
    data.showMean = showMean;
    // Means and deviations are filled in even when showMean is false; the flag travels with them
    // to the drawing code.
    for (int s = 1; s <= match.ScaleCount(); ++s) {
        data.mean.push_back(comparison.Mean(conceptNo, s));
        data.sd.push_back(comparison.Sd(conceptNo, s));
    }
    return data;
}

// The sections run in the order of reading: the numbers given in the list of cases are used by the
// profiles and the distances after it.
std::optional<io::WriteError> RenderComparisonReport(std::span<const study::StudyCase> cases,
                                                     const study::Comparison& comparison, QByteArray& pdf) {
    return RenderReport(
        io::Format(u"Semantisches Differential – Vergleich von %1 Fällen", cases.size()),
        io::Format(u"Korva · Vergleich von %1 Fällen", cases.size()),
        [&](Pages& p) {
            Heading(p, cases, comparison);
            ProfilesSection(p, cases, comparison);
            DistancesSection(p, comparison);
        },
        pdf);
}

std::optional<io::WriteError> WriteComparisonReport(std::span<const study::StudyCase> cases,
                                                    const study::Comparison& comparison, const QString& path) {
    // The files of all compared cases are handed on as inputs, so that the report does not replace
    // one of them when the chosen path is a case file.
    QStringList inputs;
    for (const study::StudyCase& c : cases) {
        inputs << c.file;
    }
    QByteArray pdf;
    // Nothing is written unless the whole PDF could be made. The error comes back without a file,
    // so the target path is filled in here.
    if (std::optional<io::WriteError> failed = RenderComparisonReport(cases, comparison, pdf)) {
        failed->file = path;
        return failed;
    }
    return WriteReportFile(pdf, path, inputs);
}

} // namespace korva::report
