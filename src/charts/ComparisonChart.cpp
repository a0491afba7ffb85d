/*
 * Draws the profiles of one concept from several cases, and the key that explains the lines. Chart
 * and key both take colour and dotting from ComparedCaseColor and ComparedCaseDotted, so a line
 * and its entry match. KeyEntries and KeyColumns serve the measuring and the drawing of the key
 * alike, which keeps the reserved height and the drawn rows equal. The caller sets the key's font
 * with SetComparisonKeyFont before ComparisonKeyHeight; DrawComparisonKey sets it itself.
 */
#include "charts/ComparisonChart.h"

#include "io/Format.h"
#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QPolygon>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace korva::charts {

namespace {

// The least width of a column, which keeps short keys from being packed into many narrow columns.
constexpr int KeyColumnWidth = 240;
constexpr int Swatch = 24;
constexpr int SwatchGap = 6;  // between a swatch and its text
constexpr int KeyPadding = 8; // around each entry of a column

struct KeyEntry {
    QColor color;
    bool dotted = false;
    int penWidth = 2;
    bool band = false; // the mean's: its line over the grey band of one standard deviation
    QString text;
};

// The entries of the key: the cases when they have colours of their own, and the mean.
std::vector<KeyEntry> KeyEntries(const ComparisonChartData& data) {
    std::vector<KeyEntry> entries;
    const int count = static_cast<int>(data.profiles.size());
    // Up to 16 cases get an entry each. Beyond that they share one colour, so a single grey entry
    // giving their number replaces them.
    if (count <= MostColouredCases) {
        for (int k = 1; k <= count; ++k) {
            entries.push_back({ComparedCaseColor(k, count), ComparedCaseDotted(k, count), 2, false,
                               data.profiles[static_cast<std::size_t>(k - 1)].key});
        }
    } else {
        entries.push_back({ComparedCaseColor(1, count), false, 1, false, io::Format(u"die %1 Fälle", count)});
    }
    if (data.showMean) {
        entries.push_back({Qt::black, false, 3, true, QStringLiteral("Mittelwert ± 1 Standardabweichung")});
    }
    return entries;
}

// As many columns as the widest entry leaves room for, so that no entry is cut while one column can
// hold it; at most one per KeyColumnWidth pixels.
int KeyColumns(platform::Canvas& cv, int width, const std::vector<KeyEntry>& entries) {
    int widest = 0;
    for (const KeyEntry& entry : entries) {
        widest = std::max(widest, cv.TextWidth(entry.text));
    }
    // The 4 is the inset DrawComparisonKey adds on the left. With a widest text of 150 pixels the
    // need is 192, so 240 applies and a width of 700 holds 2 columns; with 300 pixels the need is
    // 342, again 2. A width below one column still gives 1, and Swatched then shortens the text.
    return std::max(1, width / std::max(KeyColumnWidth, Swatch + SwatchGap + widest + KeyPadding + 4));
}

void Swatched(platform::Canvas& cv, int x, int y, const KeyEntry& entry, int textWidth) {
    const int middle = y + cv.TextHeight(QStringLiteral("Ag")) / 2;
    if (entry.band) {
        cv.SetBrushColor(MeanBandColor);
        cv.FillRect(x, middle - 5, x + Swatch, middle + 6);
        cv.SetBrushClear();
    }
    cv.SetPenColor(entry.color);
    cv.SetPenWidth(entry.penWidth);
    cv.SetPenStyle(entry.dotted ? platform::PenStyle::Dot : platform::PenStyle::Solid);
    cv.MoveTo(x, middle);
    cv.LineTo(x + Swatch, middle);
    // Measured against the canvas's own device when it has one, so that the shortening fits the
    // resolution the text is drawn at.
    const QFontMetrics fm = cv.Device() != nullptr ? QFontMetrics(cv.Font(), cv.Device()) : QFontMetrics(cv.Font());
    cv.TextOut(x + Swatch + SwatchGap, y, fm.elidedText(entry.text, Qt::ElideRight, textWidth));
}

} // namespace

QColor ComparedCaseColor(int caseNo, int caseCount) {
    return caseCount > MostColouredCases ? QColor(150, 150, 150) : ProfileColor(caseNo - 1);
}

bool ComparedCaseDotted(int caseNo, int caseCount) {
    // Colours alone carry cases 1 to 8; from case 9 to 16 the dots tell the lines apart as well.
    return caseCount <= MostColouredCases && caseNo > 8;
}

void SetComparisonKeyFont(platform::Canvas& cv) {
    cv.SetFont(QStringLiteral("Tahoma"), 8, Qt::black);
}

int ComparisonKeyHeight(platform::Canvas& cv, int width, const ComparisonChartData& data) {
    const std::vector<KeyEntry> entries = KeyEntries(data);
    const int columns = KeyColumns(cv, width, entries);
    // Rounded up, so a last row that is partly filled counts: 16 cases and the mean in 3 columns
    // make (17 + 2) / 3 = 6 rows.
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    return rows * (cv.TextHeight(QStringLiteral("Ag")) + 4);
}

void DrawComparisonChart(platform::Canvas& cv, const ProfileGeometry& g, const ComparisonChartData& data) {
    // The order is the layering: frame, band, case lines, then the mean on top. A band drawn later
    // would cover the lines.
    DrawProfileFrame(cv, g, data.scales);
    const int m = static_cast<int>(data.scales.size());
    const int count = static_cast<int>(data.profiles.size());
    // Without scales there are no points, and front() on an empty profile below would be
    // undefined.
    if (m == 0) {
        return;
    }
    // Scales count from 1, the vectors from 0. Every profile, and with showMean also mean and sd,
    // must hold a value for each scale.
    const auto at = [](const std::vector<double>& values, int s) { return values[static_cast<std::size_t>(s - 1)]; };

    if (data.showMean) {
        // Down the rows on the right edge of the band, back up on its left edge; kept inside the axes.
        QPolygon band;
        for (int s = 1; s <= m; ++s) {
            // A mean of 90 with a deviation of 15 would reach 105; the right edge stops at 100
            // there while the left one stands at 75.
            band << QPoint(g.RatingX(std::min(100.0, at(data.mean, s) + at(data.sd, s))), g.RowY(s));
        }
        for (int s = m; s >= 1; --s) {
            band << QPoint(g.RatingX(std::max(0.0, at(data.mean, s) - at(data.sd, s))), g.RowY(s));
        }
        cv.SetBrushColor(MeanBandColor);
        cv.FillPolygon(band);
    }

    const auto line = [&](const std::vector<double>& ratings) {
        cv.MoveTo(g.RatingX(ratings.front()), g.top);
        for (int s = 2; s <= m; ++s) {
            cv.LineTo(g.RatingX(at(ratings, s)), g.RowY(s));
        }
    };
    for (int k = 1; k <= count; ++k) {
        cv.SetPenColor(ComparedCaseColor(k, count));
        cv.SetPenWidth(1);
        // Set anew for each case, since a dotted line would otherwise pass its style on to the
        // next.
        cv.SetPenStyle(ComparedCaseDotted(k, count) ? platform::PenStyle::Dot : platform::PenStyle::Solid);
        line(data.profiles[static_cast<std::size_t>(k - 1)].ratings);
    }
    if (data.showMean) {
        cv.SetPenColor(Qt::black);
        cv.SetPenWidth(3);
        cv.SetPenStyle(platform::PenStyle::Solid);
        line(data.mean);
    }
}

void DrawComparisonKey(platform::Canvas& cv, const ComparisonChartData& data, int left, int keyTop, int width) {
    SetComparisonKeyFont(cv);
    cv.SetBrushClear();
    const std::vector<KeyEntry> entries = KeyEntries(data);
    const int columns = KeyColumns(cv, width, entries);
    const int columnWidth = width / columns;
    const int rowHeight = cv.TextHeight(QStringLiteral("Ag")) + 4;
    // At a column width of 240 the text gets 202 pixels; after the inset of 4, another 4 remain
    // free before the next column.
    const int textWidth = columnWidth - Swatch - SwatchGap - KeyPadding;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int entry = static_cast<int>(i);
        // Entries run along the rows: index 4 in 3 columns lands in the second column of the
        // second row.
        Swatched(cv, left + (entry % columns) * columnWidth + 4, keyTop + (entry / columns) * rowHeight, entries[i],
                 textWidth);
    }
    // Later drawing on this canvas finds a white brush, not the cleared one used for the key.
    cv.SetBrushColor(Qt::white);
}

} // namespace korva::charts
