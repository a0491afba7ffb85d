/*
 * Lays out the PDF report of a case from top to bottom on a paged canvas, in German, and
 * optionally writes it to a file. WriteCaseReport calls RenderCaseReport, which first makes a copy
 * of the case with its very long texts shortened, then has Compose run the sections in reading
 * order on that copy, and last prints the long texts themselves. The sections share one Pages
 * object, whose y is the current position: each figure, table or text moves it down, so the order
 * of the calls is the order on the page. The numbers of most tables come preformatted from one
 * io::ResultTables built at the start. Scales and concepts are numbered from 1, whereas the rows
 * of the result tables start at 0.
 */
#include "report/CaseReport.h"

#include "analysis/AnalysedSolution.h"
#include "analysis/Fanal.h"
#include "case/Corrections.h"
#include "case/QualityHints.h"
#include "case/Text.h"
#include "charts/EigenChart.h"
#include "charts/FactorSpaceChart.h"
#include "charts/FasGeometry.h"
#include "charts/ProfileChart.h"
#include "io/Format.h"
#include "io/NumberText.h"
#include "io/ResultTables.h"
#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "report/DistanceSection.h"
#include "report/PageLayout.h"
#include "report/ProfileFigure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace korva::report {

using cases::ToQ;
using cases::ToStd;

namespace {

// The dark red sets the warnings about the factor solution apart from the running text.
const QColor HintColor(150, 0, 0);

// The stored count is clamped to 0..MaxScales before it bounds a loop or a check, so that a count
// out of range in the record cannot lead to an index beyond the last scale.
int ScaleCount(const responce& r) {
    return std::clamp<int>(r.ScaleCount, 0, Fanal::MaxScales);
}
// Clamped to 0..MaxConcepts for the same reason as ScaleCount.
int ConceptCount(const responce& r) {
    return std::clamp<int>(r.ConceptCount, 0, Fanal::MaxConcepts);
}

// The label joins the number and the name, so that tables with numbered columns can be read
// against it. The index s counts from 1 and is not checked here: callers stay within
// 1..ScaleCount(r).
QString ScaleLabel(const responce& r, int s) {
    return io::NumberedLabel(s, r.ScaleNames[s]);
}
// As ScaleLabel, with c within 1..ConceptCount(r).
QString ConceptLabel(const responce& r, int c) {
    return io::NumberedLabel(c, r.ConceptNames[c]);
}

// Prints the title and the facts of the case, then the warnings about the factor solution if there
// are some. Without warnings the introduction to them is left out as well.
void Heading(Pages& p, const responce& r, const Fanal::AnalysisResult& a) {
    p.Title(QStringLiteral("Semantisches Differential – Bericht"));
    p.Facts({
        {QStringLiteral("Name"), OrDash(r.Name)},
        {QStringLiteral("Geburtsdatum"), OrDash(r.BirthDate)},
        {QStringLiteral("Testdatum"), OrDash(r.TestDate)},
        {QStringLiteral("Umfang"), io::Format(u"%1 Skalen, %2 Begriffe", ScaleCount(r), ConceptCount(r))},
        {QStringLiteral("Bericht erstellt"), platform::TodayShortDate()},
    });
    const std::vector<SolutionWarning> hints = Fanal::AnalysedSolutionWarnings(r, a);
    if (hints.empty()) {
        return;
    }
    const QString intro = QStringLiteral("Die Faktorenlösung dieses Falls ist mit Vorsicht zu lesen. Die Zahlen "
                                         "der folgenden Abschnitte stehen, wie sie berechnet sind.");
    // The height of the introduction is passed along so that the subheading is not left alone at
    // the foot of a page.
    p.SubHeading(QStringLiteral("Hinweise zur Faktorenlösung"), p.ParagraphHeight(intro));
    p.Paragraph(intro);
    for (const SolutionWarning& w : hints) {
        p.Paragraph(ToQ(w.message), BodyPt, HintColor);
    }
}

// The chart of the eigenvalues comes first, then one table with two parts: eigenvalues and
// variance shares above, loadings and communalities below. Both parts have seven columns: the
// label, the five factors and the communality.
void FactorSection(Pages& p, const responce& r, const Fanal::AnalysisResult& a, const io::ResultTables& cells) {

    // The chart as the tables window draws it beside its grid, whose top gives the chart its vertical
    // scale there; the same top is used here.
    constexpr int ChartScreenHeight = 768; // a chart 230 pixels high
    const charts::EigenChartGeometry g = charts::ComputeEigenChart(0, 37, 0, ChartScreenHeight, 4 * (p.Width() - 4),
                                                                   charts::EigenvalueList(a.Eigenvalues));
    // The figure is 40 higher than the chart geometry, and the heading asks for 60 more, so that
    // heading and chart share a page. A chart 230 high gives a figure of 270 and a request for
    // 330.
    const int chartHeight = g.H + 40;

    p.Heading(QStringLiteral("Faktorenanalyse"), chartHeight + 60);
    p.Paragraph(QStringLiteral("Hauptfaktorenanalyse der Korrelationen der Skalen über die Begriffe: die Eigenwerte "
                               "der fünf Faktoren, die Ladungen jeder Skala auf ihnen und ihre Kommunalität h^2. Der "
                               "Varianzanteil eines Faktors ist sein Eigenwert geteilt durch die Zahl der Skalen: der "
                               "Anteil der Varianz aller Skalen, den er erklärt."));
    // Figure returns the height it used, which moves y past the chart; the 16 is the gap before
    // the table.
    p.y += p.Figure([&g](platform::Canvas& cv) { charts::DrawEigenChart(cv, g); },
                    QRect(p.Left(), p.y + 4, p.Width(), chartHeight)) +
           16;

    // The grid of the tables window: the eigenvalues above the loadings.
    Table t;
    t.caption = QStringLiteral("Eigenwerte und Ladungen");
    // The four rows set in t.rows below: factor heads, eigenvalues, variance shares, and the heads
    // of the loadings. A row added to or taken from them changes this number too.
    t.headerRows = 4;
    const std::array<double, 5> varianceShares = Fanal::AnalysedVarianceShares(r, a);
    QStringList shares{QStringLiteral("Varianzanteil")};
    for (const double share : varianceShares) {
        // Shares are fractions: 0.253 is printed as 25.3 percent, with one decimal.
        shares << io::FixedText(100 * share, 1) + QStringLiteral(" %");
    }
    // Eigenvalues and shares have no communality; the empty cell keeps their rows as long as those
    // of the loadings.
    shares << QString();
    t.rows = {QStringList{io::ResultTables::EigenvalueCorner} + cells.eigenvalueHeads + QStringList{QString()},
              QStringList{QString()} + cells.eigenvalues + QStringList{QString()}, shares,
              QStringList{io::ResultTables::ScaleCorner} + cells.factorHeads};
    for (std::size_t i = 0; i < cells.loadings.size(); ++i) {
        // Row i of the loadings belongs to scale i + 1, as the labels count from 1.
        t.rows.push_back(QStringList{ScaleLabel(r, static_cast<int>(i + 1))} + cells.loadings[i]);
    }
    // Six number columns of 62 each are set aside, five factors and the communality; the labels
    // get at most what is left of the page width.
    SizeColumns(p, t, p.Width() - 6 * 62, 62);
    p.DrawTable(t);
}

// The matrix is square, with the scales as rows and as columns. Rows carry the full label, columns
// just the number, since names would not fit above such narrow columns.
void CorrelationSection(Pages& p, const responce& r, const io::ResultTables& cells) {
    const int m = ScaleCount(r);
    QStringList labels;
    for (int i = 1; i <= m; ++i) {
        labels << ScaleLabel(r, i);
    }
    TableSection(
        p, QStringLiteral("Korrelationsmatrix"),
        QStringLiteral("Die Korrelationen der Skalen über die Begriffe. Die Spalten tragen die Nummern der "
                       "Skalen; passen nicht alle nebeneinander, folgen sie in Blöcken untereinander."),
        MatrixBlocks(p, QStringLiteral("Korrelationen"), io::ResultTables::ScaleCorner, labels, m,
                     [&cells](int i, int j) { return cells.correlations[static_cast<std::size_t>(i - 1)][j - 1]; }));
}

// One row for each scale with its mean and standard deviation, in the order of the scales; both
// figures arrive already formatted.
void StatisticsSection(Pages& p, const responce& r, const io::ResultTables& cells) {
    Table t;
    t.caption = QStringLiteral("Mittelwerte und Standardabweichungen");
    t.rows.push_back({io::ResultTables::ScaleCorner, io::ResultTables::MeanHead, io::ResultTables::DeviationHead});
    for (std::size_t s = 0; s < cells.statistics.size(); ++s) {
        t.rows.push_back(QStringList{ScaleLabel(r, static_cast<int>(s + 1))} + cells.statistics[s]);
    }
    // Two number columns of 120 are set aside, and the scale labels may take the rest.
    SizeColumns(p, t, p.Width() - 2 * 120);
    TableSection(p, QStringLiteral("Mittelwerte und Standardabweichungen"),
                 QStringLiteral("Die Antworten auf jeder Skala über alle Begriffe (0 am linken, 100 am rechten Pol): "
                                "ihr Mittelwert und ihre Standardabweichung (Stichprobe, geteilt durch n - 1)."),
                 {t});
}

// Without factor scores the section still gets its page and heading, but then states the reason
// and ends: neither the chart nor the table below can be made without them. Otherwise the chart is
// fitted into its box by trial, and the scores follow as a table.
void FactorSpaceSection(Pages& p, const responce& r, const Fanal::AnalysisResult& a, const io::ResultTables& cells,
                        const ReportOptions& options) {
    p.StartPage();
    p.Heading(QStringLiteral("Faktorenraum"), 600);
    if (!a.Successful()) {
        // The engine's message says that the scores cannot be found, and why; it is not repeated.
        const QString reason = ToQ(Fanal::StatusMessage(a.status));
        p.Paragraph((reason.isEmpty()
                         ? QStringLiteral("Die Faktorenwerte der Begriffe lassen sich für diesen Fall nicht "
                                          "ermitteln.")
                         : reason) +
                    QStringLiteral(" Die Grafik des Faktorenraums und die Tabelle der Faktorenwerte fehlen daher."));
        return;
    }

    // The view the window opens with: turned by 30 degrees, the ends of the axes at the largest
    // absolute score on factor 1; the limit as the window's field holds it.
    const double axisRange = charts::OpeningAxisRange(r, a.FactorScores);
    // The limit is turned into text and read back, so that the chart chooses the poles by the very
    // number the paragraph prints. Should the text not parse, the limit from the options is used
    // unrounded.
    const QString limitText = FasGeometry::FormatSatLimit(options.satLimit);
    const double satLimit = FasGeometry::ParseSatLimit(limitText).value_or(options.satLimit);
    p.Paragraph(
        io::Format(u"Die Begriffe im Raum der ersten drei Faktoren, wie das Fenster sie beim Öffnen zeigt: "
                   "gedreht um 30 Grad, die Achsenenden bei %1, dem größten Betrag der Werte auf Faktor 1. "
                   "Faktor 1 ist blau, Faktor 2 grün, Faktor 3 (die Höhe über der Ebene) rot. An den "
                   "Achsenenden stehen die Pole der Skalen, deren Ladung auf dem Faktor dem Betrag nach "
                   "mindestens das Sat-Limit %2 erreicht, die stärkste zuoberst. Die Namen von Begriffen, deren Punkte "
                   "zu nahe beieinander liegen, stehen untereinander bei ihren Punkten.",
                   io::FixedText(axisRange, 2), limitText));

    // Drawn for the page: the labels in type as large as the tables', the chart itself made smaller until
    // it fits the box with them, so that the page never scales the type down.
    const charts::FactorSpaceOptions chart{axisRange, satLimit, true, true};
    // The box starts 8 below the text and takes the room left on the page, but no more than 640 in
    // height.
    const QRect box(p.Left(), p.y + 8, p.Width(), std::min(p.Room() - 8, 640));
    const charts::PoleOrders poles = charts::SortPoles(a.Loadings, ScaleCount(r));
    const charts::FactorSpaceValues values{a.Loadings, a.FactorScores, poles};
    // Returns a painter for a given view. The inner lambda holds its own copy of the view, because
    // the parameter is gone once the outer one returns; everything else is referenced and outlives
    // both uses, the measuring and the drawing.
    const auto drawing = [&](const FasGeometry::View& view) {
        return [&, view](platform::Canvas& cv) {
            charts::DrawFactorSpaceForPage(cv, view, chart, r, values, TablePt, box.width() / 4);
        };
    };
    // Kept as fractions across the attempts, so that the rounding to whole pixels in MakeView's
    // arguments does not add up.
    double width = box.width();
    double height = box.height();
    FasGeometry::View view = FasGeometry::MakeView(box.width(), box.height(), 0, 30);
    // The labels keep their type size while the chart shrinks, so the drawing does not shrink in
    // proportion and one step may not be enough. Each pass measures the whole drawing with its
    // labels and stops as soon as it fits. The number of attempts is bounded, so the loop ends
    // even for labels that leave no room.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QRectF extent = Pages::Extent(drawing(view));
        if (extent.width() <= box.width() && extent.height() <= box.height()) {
            break;
        }
        // The tighter of the two directions decides, with 3 percent extra to get there in fewer
        // steps. In a box of 700 by 640, a drawing of 875 by 500 gives min(0.8, 1.28) * 0.97 =
        // 0.776, and the chart's width goes from 700 to 543.
        const double shrink = 0.97 * std::min(box.width() / extent.width(), box.height() / extent.height());
        width *= shrink;
        height *= shrink;
        view = FasGeometry::MakeView(static_cast<int>(width), static_cast<int>(height), 0, 30);
    }
    p.y += p.Figure(drawing(view), box) + 20;

    // The numbers behind the points.
    Table t;
    t.caption = QStringLiteral("Faktorenwerte");
    t.rows.push_back(QStringList{io::ResultTables::ConceptCorner} + cells.scoreHeads);
    for (std::size_t c = 0; c < cells.scores.size(); ++c) {
        t.rows.push_back(QStringList{ConceptLabel(r, static_cast<int>(c + 1))} + cells.scores[c]);
    }
    // Three score columns of 80 each; the concept labels share the rest of the page width.
    SizeColumns(p, t, p.Width() - 3 * 80, 80);
    TableSection(p, QStringLiteral("Faktorenwerte"),
                 QStringLiteral("Die geschätzten Werte der Begriffe auf den ersten drei Faktoren."), {t});
}

// The height of the colour key is worked out before the chart is drawn, because the chart takes
// the room the key leaves. The measuring and the drawing of the key must therefore use the same
// columns, text width and type.
void ProfileSection(Pages& p, const responce& r) {
    const int m = ScaleCount(r);
    const int n = ConceptCount(r);
    p.StartPage();
    p.Heading(QStringLiteral("Profil"), 0);
    p.Paragraph(QStringLiteral("Die Antworten als Profil: jede Skala eine Zeile, ihr linker Pol links, ihr rechter "
                               "rechts; jeder Begriff eine Linie durch seine Antworten (0 am linken, 100 am rechten "
                               "Pol). Die Farben wiederholen sich nach acht Begriffen."));

    // The key of the colours, below the chart: the concepts in rows of up to four, as wide as most
    // names need; a longer name wraps and makes its row taller.
    const QFontMetrics fm = p.Metrics(TablePt);
    constexpr int Swatch = 22;
    std::vector<int> nameWidths;
    for (int c = 1; c <= n; ++c) {
        nameWidths.push_back(fm.horizontalAdvance(ConceptLabel(r, c)));
    }
    std::vector<int> sorted = nameWidths;
    std::sort(sorted.begin(), sorted.end());
    // The width that about four fifths of the names do not exceed, so that a few long names do not
    // force the key into fewer columns. With 10 names it is the one at index 8, the ninth in
    // ascending order; the index stays below the size for any non-empty list.
    const int typical = sorted.empty() ? 0 : sorted[sorted.size() * 4 / 5];
    // With a page 700 wide and a typical name of 120, 700 / (120 + 22 + 24) gives 4 columns of 175
    // and leaves 137 for the text. The lower bound of 1 keeps the divisions below valid when a
    // name is wider than the page.
    const int columns = std::clamp(p.Width() / (typical + Swatch + 24), 1, 4);
    const int columnWidth = p.Width() / columns;
    const int textWidth = columnWidth - Swatch - 16;
    // Rounded up, so that a last row that is not full counts too: 10 concepts in 4 columns make 13
    // / 4 = 3 rows. No concepts make no rows.
    std::vector<int> rowHeights(static_cast<std::size_t>((n + columns - 1) / columns), 0);
    for (int c = 1; c <= n; ++c) {
        int& h = rowHeights[static_cast<std::size_t>((c - 1) / columns)];
        // The name with the most wrapped lines sets the height of its row, with 2 as the gap to
        // the next row.
        h = std::max(h,
                     static_cast<int>(p.Wrap(ConceptLabel(r, c), TablePt, false, textWidth).size()) * fm.height() + 2);
    }
    // The caption and some space around the key, then the rows.
    int keyHeight = p.CaptionHeight() + 28;
    for (int h : rowHeights) {
        keyHeight += h;
    }

    QStringList scales;
    for (int s = 1; s <= m; ++s) {
        scales << ToQ(r.ScaleNames[s]);
    }
    // The chart fills what the key leaves on the page but is at least 240 high; when that is too
    // much for both, the key moves on by the Keep below.
    const int chartHeight = std::max(240, p.Room() - keyHeight - 16);
    p.y +=
        ProfileFigure(p, scales, p.y + 12, chartHeight,
                      [&r](platform::Canvas& cv, const charts::ProfileGeometry& g) { charts::DrawProfile(cv, g, r); }) +
        28;

    // The request is capped at the height between the margins, since a taller key could not be
    // kept together on any page.
    p.Keep(std::min(keyHeight, p.Bottom() - MarginTop));
    p.Text(p.Left(), p.y, QStringLiteral("Begriffe"), BodyPt, true);
    p.y += p.CaptionHeight();
    // The top of the current row of the key. It stays put while the names of the row are drawn
    // side by side, each with its own y.
    int rowTop = p.y;
    for (int c = 1; c <= n; ++c) {
        const auto row = static_cast<std::size_t>((c - 1) / columns);
        // Column 0 to columns - 1, filled from left to right: with 4 columns, concept 6 stands in
        // the second row, second column.
        const int x = p.Left() + ((c - 1) % columns) * columnWidth;
        int y = rowTop;
        // A bar 3 high at the middle of the first text line, in the colour of the concept's line
        // in the chart.
        p.Fill(x, y + fm.height() / 2 - 1, x + Swatch, y + fm.height() / 2 + 2, charts::ProfileColor(c));
        for (const QString& line : p.Wrap(ConceptLabel(r, c), TablePt, false, textWidth)) {
            p.Text(x + Swatch + 6, y, line, TablePt);
            y += fm.height();
        }
        // The row ends after its last column, or after the last concept when the row is not full.
        // With 10 concepts in 4 columns, rowTop moves on after concepts 4, 8 and 10.
        if ((c - 1) % columns == columns - 1 || c == n) {
            rowTop += rowHeights[row];
        }
    }
    p.y = rowTop + 8;
}

// The raw answers with concepts as rows and scales as columns. Ratings is indexed by concept first
// and from 1, just as MatrixBlocks counts, so nothing is subtracted here.
void AnswersSection(Pages& p, const responce& r) {
    QStringList labels;
    for (int c = 1; c <= ConceptCount(r); ++c) {
        labels << ConceptLabel(r, c);
    }
    p.StartPage();
    TableSection(p, QStringLiteral("Antworten"),
                 QStringLiteral("Die Antworten des Probanden: eine Zeile je Begriff, eine Spalte je Skala (Nummern "
                                "wie bei den Ladungen), 0 am linken und 100 am rechten Pol."),
                 MatrixBlocks(p, QStringLiteral("Antworten"), QStringLiteral("Begriffe"), labels, ScaleCount(r),
                              [&r](int c, int s) { return QString::number(r.Ratings[c][s]); }));
}

// Only a case whose answers were corrected has this section.
void CorrectionsSection(Pages& p, const responce& r) {
    Table t;
    t.caption = QStringLiteral("Korrekturen");
    t.rows.push_back({QStringLiteral("Begriff, Skala"), QStringLiteral("vorher"), QStringLiteral("nachher"),
                      QStringLiteral("geändert am")});
    for (const Correction& k : r.Corrections) {
        // Labels are looked up by these numbers, so an entry that points outside the scales and
        // concepts of the case is passed over instead of reading beyond them.
        if (k.Concept >= 1 && k.Concept <= ConceptCount(r) && k.Scale >= 1 && k.Scale <= ScaleCount(r)) {
            t.rows.push_back({ConceptLabel(r, k.Concept) + QStringLiteral(", ") + ScaleLabel(r, k.Scale),
                              QString::number(k.From), QString::number(k.To), cases::CorrectionTimeText(k)});
        }
    }
    // The head is always the first row; fewer than two rows mean that no correction was listed,
    // and the section is left out.
    if (t.rows.size() < 2) {
        return;
    }
    SizeColumns(p, t, p.Width() - 3 * 120);
    TableSection(p, QStringLiteral("Korrekturen"),
                 QStringLiteral("Antworten, die nach dem Rating in der Tabelle der Antworten korrigiert wurden, in der "
                                "Reihenfolge der Korrekturen: die Antwort vorher und nachher und wann sie geändert "
                                "wurde. Alle Ergebnisse beruhen auf den korrigierten Antworten."),
                 {t});
}

// The hints on the quality of the answers, as the answers table shows them, on a page of their own: a
// part for each kind of figure, with what it means; the times per concept in a table whose numbers
// share the width the concepts leave.
void QualitySection(Pages& p, const responce& r) {
    const cases::QualityHints hints = cases::DescribeDataQuality(r);
    p.StartPage();
    p.Heading(hints.title, p.ParagraphHeight(hints.intro));
    p.Paragraph(hints.intro);
    for (const cases::QualityHints::Part& part : hints.parts) {
        p.SubHeading(part.heading, p.ParagraphHeight(part.text));
        p.Paragraph(part.text);
        if (!part.facts.empty()) {
            p.Facts(part.facts);
        }
        if (!part.table.empty()) {
            Table t;
            t.caption = part.heading;
            t.rows = part.table;
            // The concepts get the width they need plus 8, but at most two fifths of the page. On
            // a page 700 wide that is 280 at most, and three number columns then share 420, which
            // is 140 each.
            const int labels = std::min(p.ColumnWidth(t, 0) + 8, p.Width() * 2 / 5);
            const std::size_t columns = static_cast<std::size_t>(t.rows.front().size());
            t.widths = {labels};
            t.numeric = {false};
            // A table with a single column skips the loop, so the division by columns - 1 never
            // meets zero.
            for (std::size_t k = 1; k < columns; ++k) {
                t.widths.push_back((p.Width() - labels) / static_cast<int>(columns - 1));
                t.numeric.push_back(true);
            }
            p.DrawTable(t);
        }
    }
}

// A text this long is shown by its start wherever it stands (cells, labels, keys, the footer), with a
// number that leads to the section "Lange Texte", where it stands once, whole up to WholeTextLimit
// characters and all of them together up to LongTextsBudget. A case may hold 40 concepts of 100 kB:
// written into every table and chart, they would take the report minutes; this way every case the
// reader takes reports in seconds.
constexpr qsizetype LongTextLimit = 1'000;
// For a name or date; a scale with two poles gives half of it to either pole.
constexpr qsizetype ShortenedLength = 200;
constexpr qsizetype WholeTextLimit = 20'000;
constexpr qsizetype LongTextsBudget = 100'000;

// The number a reader sees in brackets is the position in the vector plus 1; it is not stored.
struct LongText {
    QString where; // "Name", "Skala 3", "Begriff 12"
    QString text;
};

// The start of `text` up to `length` characters, never ending inside a surrogate pair.
QString StartOf(const QString& text, qsizetype length) {
    // A low surrogate at the cut means that its high half is the last character kept, so the cut
    // moves one back. With a pair at positions 4 and 5, a length of 5 becomes 4. The comparison
    // with the size comes first and guards the index.
    if (length < text.size() && text[length].isLowSurrogate()) {
        --length;
    }
    return text.left(length);
}

// The start of `text` for a cell: up to `length` characters, ended at a blank where one is near, and
// " …" when there is more.
QString Shortened(const QString& text, qsizetype length) {
    if (text.size() <= length) {
        return text;
    }
    QString start = StartOf(text, length);
    const qsizetype blank = start.lastIndexOf(QLatin1Char(' '));
    // The text is longer than the start, so the character after the cut exists. If it is a blank,
    // the cut already falls at the end of a word. Otherwise the start goes back to its last blank,
    // provided that keeps more than three quarters: for a length of 200, a blank beyond position
    // 150.
    if (!text[start.size()].isSpace() && blank > length * 3 / 4) {
        start.truncate(blank);
    }
    return start.trimmed() + QStringLiteral(" …");
}

// `record` with its long texts shortened; `longTexts` gets them whole, numbered in order from 1. A scale
// keeps both its poles, each shortened, so that the charts still show a pole at either end.
responce ShortenLongTexts(const responce& record, std::vector<LongText>& longTexts) {
    // The work is done on a copy; the caller's record keeps its texts.
    responce shown = record;
    const auto shorten = [&longTexts](std::string& text, const QString& where, bool poles) {
        const QString whole = ToQ(text);
        if (whole.size() <= LongTextLimit) {
            return;
        }
        longTexts.push_back({where, whole});
        // Scale names hold both poles around the first hyphen. A name without one is shortened as
        // a single text.
        const qsizetype hyphen = poles ? whole.indexOf(QLatin1Char('-')) : -1;
        const QString start = hyphen < 0 ? Shortened(whole, ShortenedLength)
                                         : Shortened(whole.left(hyphen), ShortenedLength / 2) + QLatin1Char('-') +
                                               Shortened(whole.mid(hyphen + 1), ShortenedLength / 2);
        // The text has just been added to the list, so the size of the list is its number: the
        // first long text gets [1].
        text = ToStd(io::Format(u"%1 [%2]", start, longTexts.size()));
    };
    // The order of these calls sets the numbers and with them the order of the section on long
    // texts.
    shorten(shown.Name, QStringLiteral("Name"), false);
    shorten(shown.BirthDate, QStringLiteral("Geburtsdatum"), false);
    shorten(shown.TestDate, QStringLiteral("Testdatum"), false);
    for (int s = 1; s <= ScaleCount(record); ++s) {
        shorten(shown.ScaleNames[s], io::Format(u"Skala %1", s), true);
    }
    for (int c = 1; c <= ConceptCount(record); ++c) {
        shorten(shown.ConceptNames[c], io::Format(u"Begriff %1", c), false);
    }
    return shown;
}

// Prints the texts that were replaced by their starts, under the same numbers. It comes after the
// other sections and takes no page when nothing was shortened.
void LongTextsSection(Pages& p, const std::vector<LongText>& longTexts) {
    if (longTexts.empty()) {
        return;
    }
    const QString intro = io::Format(u"Diese Texte sind länger als %1 Zeichen. In den Tabellen und Grafiken steht ihr "
                                     "Anfang mit ihrer Nummer in eckigen Klammern, hier der Text selbst.",
                                     LongTextLimit);
    p.StartPage();
    p.Heading(QStringLiteral("Lange Texte"), p.ParagraphHeight(intro));
    p.Paragraph(intro);
    // The budget is shared evenly within the two bounds: 3 texts would get 33333 and are held to
    // 20000, 10 texts get 10000 each, and 200 would get 500 and are raised to 1000. The list is
    // not empty here, so the division is valid.
    const qsizetype limit =
        std::clamp(LongTextsBudget / static_cast<qsizetype>(longTexts.size()), LongTextLimit, WholeTextLimit);
    for (std::size_t k = 0; k < longTexts.size(); ++k) {
        const LongText& t = longTexts[k];
        QString text = t.text;
        if (text.size() > limit) {
            // The two characters of the ending are not part of the text, hence the 2 in the count
            // below. If 19990 characters of 25000 are kept, the text is 19992 long and the note
            // says 5010. The count is taken before the note is appended.
            text = Shortened(t.text, limit); // ends in " …"
            text += io::Format(u" (Die übrigen %1 Zeichen stehen nur in der Falldatei.)",
                               t.text.size() - (text.size() - 2));
        }
        p.SubHeading(io::Format(u"[%1] %2 (%3 Zeichen)", k + 1, t.where, t.text.size()), p.ParagraphHeight(text));
        p.Paragraph(text);
    }
}

// Formats the results once and hands the same cells to the sections that print them. The sections
// start where the previous one ended unless they begin a page themselves.
void Compose(Pages& p, const responce& r, const Fanal::AnalysisResult& a, const ReportOptions& options) {
    const io::ResultTables cells = io::MakeResultTables(r, a);
    Heading(p, r, a);
    FactorSection(p, r, a, cells);
    CorrelationSection(p, r, cells);
    FactorSpaceSection(p, r, a, cells, options);
    ProfileSection(p, r);
    DistanceSection(p, r, options.comparedConcepts);
    AnswersSection(p, r);
    CorrectionsSection(p, r);
    StatisticsSection(p, r, cells);
    QualitySection(p, r);
}

} // namespace

std::optional<io::WriteError> RenderCaseReport(const responce& record, const Fanal::AnalysisResult& result,
                                               const ReportOptions& options, QByteArray& pdf) {
    std::vector<LongText> longTexts;
    // Shortening changes texts alone, so the analysis of the original record still fits the copy
    // number by number.
    const responce shown = ShortenLongTexts(record, longTexts);
    const QString name = ToQ(shown.Name).trimmed();
    // The document title carries the name if there is one, without a dangling colon if not; the
    // second text, with name and test date, shows a dash for what is missing.
    return RenderReport(
        QStringLiteral("Semantisches Differential – Bericht") +
            (name.isEmpty() ? QString() : QStringLiteral(": ") + name),
        io::Format(u"Korva · %1 · Testdatum %2", OrDash(shown.Name), OrDash(shown.TestDate)),
        [&](Pages& p) {
            Compose(p, shown, result, options);
            LongTextsSection(p, longTexts);
        },
        pdf);
}

std::optional<io::WriteError> WriteCaseReport(const responce& record, const Fanal::AnalysisResult& result,
                                              const ReportOptions& options, const QString& pdfPath,
                                              const QStringList& inputs) {
    QByteArray pdf;
    // The report is first made completely in memory, so a failure to render leaves the target file
    // untouched. The renderer knows no file, so the path is added to its error here.
    if (std::optional<io::WriteError> failed = RenderCaseReport(record, result, options, pdf)) {
        failed->file = pdfPath;
        return failed;
    }
    return WriteReportFile(pdf, pdfPath, inputs);
}

} // namespace korva::report
