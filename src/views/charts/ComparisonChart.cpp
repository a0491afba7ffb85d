/*
 * Draws several rating profiles over one another in one frame, optionally with their mean and a
 * band of one standard deviation, and a key that explains the lines. Chart and key take colours
 * and dotting from the same two functions, so a line and its key entry match. ComparisonKeyHeight
 * measures with the font the canvas holds at that moment, so SetComparisonKeyFont has to run
 * before it; DrawComparisonKey sets that font itself.
 */
#include "views/charts/ComparisonChart.h"

#include "io/Format.h"
#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QPolygon>

#include <algorithm>

namespace korva {

namespace {

constexpr int KeyColumnWidth = 240;
constexpr int Swatch = 24;

// At least one column, because the callers divide by the result. A width of 700 gives two columns,
// a width of 200 still gives one.
int KeyColumns(int width) {
    return std::max(1, width / KeyColumnWidth);
}

// The entries of the key: the cases when they have colours of their own, and the mean.
int KeyEntries(const ComparisonChartData& data) {
    // Above MostColouredCases all cases share a single entry, as DrawComparisonKey places them;
    // the two must count alike or the measured height no longer fits the key.
    const int cases = static_cast<int>(data.profiles.size());
    return (cases <= MostColouredCases ? cases : 1) + (data.showMean ? 1 : 0);
}

// Draws one key entry, with the line sample at half the text height and text too long for
// textWidth cut with an ellipsis. The pen stays as set here.
void Swatched(platform::Canvas& cv, int x, int y, const QColor& color, bool dotted, int width, const QString& text,
              int textWidth) {
    const int middle = y + cv.TextHeight(QStringLiteral("Ag")) / 2;
    cv.SetPenColor(color);
    cv.SetPenWidth(width);
    cv.SetPenStyle(dotted ? platform::PenStyle::Dot : platform::PenStyle::Solid);
    cv.MoveTo(x, middle);
    cv.LineTo(x + Swatch, middle);
    const QFontMetrics fm(cv.Font());
    cv.TextOut(x + Swatch + 6, y, fm.elidedText(text, Qt::ElideRight, textWidth));
}

} // namespace

// Case numbers start at 1, the index given to ProfileColor at 0.
QColor ComparedCaseColor(int caseNo, int caseCount) {
    return caseCount > MostColouredCases ? QColor(150, 150, 150) : ProfileColor(caseNo - 1);
}

bool ComparedCaseDotted(int caseNo, int caseCount) {
    return caseCount <= MostColouredCases && caseNo > 8;
}

void SetComparisonKeyFont(platform::Canvas& cv) {
    cv.SetFont(QStringLiteral("Tahoma"), 8, Qt::black);
}

int ComparisonKeyHeight(platform::Canvas& cv, int width, const ComparisonChartData& data) {
    // Rounds up to whole rows: five entries in two columns give (5 + 2 - 1) / 2 = 3.
    const int rows = (KeyEntries(data) + KeyColumns(width) - 1) / KeyColumns(width);
    return rows * (cv.TextHeight(QStringLiteral("Ag")) + 4);
}

void DrawComparisonChart(platform::Canvas& cv, const ProfileGeometry& g, const ComparisonChartData& data) {
    DrawProfileFrame(cv, g, data.scales);
    const int m = static_cast<int>(data.scales.size());
    const int count = static_cast<int>(data.profiles.size());
    // Without scales only the frame is drawn; the line code below reads the first rating and needs
    // at least one.
    if (m == 0) {
        return;
    }
    const auto at = [](const std::vector<double>& values, int s) { return values[static_cast<std::size_t>(s - 1)]; };

    if (data.showMean) {
        // Down the rows on the right edge of the band, back up on its left edge; kept inside the axes.
        QPolygon band;
        for (int s = 1; s <= m; ++s) {
            band << QPoint(g.RatingX(std::min(100.0, at(data.mean, s) + at(data.sd, s))), g.RowY(s));
        }
        for (int s = m; s >= 1; --s) {
            band << QPoint(g.RatingX(std::max(0.0, at(data.mean, s) - at(data.sd, s))), g.RowY(s));
        }
        // The band is filled before any line is drawn, so that it does not cover them.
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
        cv.SetPenStyle(ComparedCaseDotted(k, count) ? platform::PenStyle::Dot : platform::PenStyle::Solid);
        line(data.profiles[static_cast<std::size_t>(k - 1)].ratings);
    }
    // Drawn last, so the thick mean line lies over the cases.
    if (data.showMean) {
        cv.SetPenColor(Qt::black);
        cv.SetPenWidth(3);
        cv.SetPenStyle(platform::PenStyle::Solid);
        line(data.mean);
    }
}

void DrawComparisonKey(platform::Canvas& cv, const ComparisonChartData& data, int left, int keyTop, int width) {
    const int count = static_cast<int>(data.profiles.size());
    SetComparisonKeyFont(cv);
    cv.SetBrushClear();
    const int columns = KeyColumns(width);
    const int columnWidth = width / columns;
    const int rowHeight = cv.TextHeight(QStringLiteral("Ag")) + 4;
    // Takes off the 4 pixels before the swatch, the swatch, the 6 pixels after it, and 4 more as a
    // gap to the next column: a column of 350 leaves 312.
    const int textWidth = columnWidth - Swatch - 14;
    int entry = 0;
    const auto place = [&](const QColor& color, bool dotted, int penWidth, const QString& text) {
        // Entries fill a row from left to right before the next row starts; with two columns,
        // entry 2 opens the second row.
        Swatched(cv, left + (entry % columns) * columnWidth + 4, keyTop + (entry / columns) * rowHeight, color, dotted,
                 penWidth, text, textWidth);
        ++entry;
    };
    if (count <= MostColouredCases) {
        for (int k = 1; k <= count; ++k) {
            place(ComparedCaseColor(k, count), ComparedCaseDotted(k, count), 2,
                  data.profiles[static_cast<std::size_t>(k - 1)].key);
        }
    } else {
        place(ComparedCaseColor(1, count), false, 1, io::Format(u"die %1 Fälle", count));
    }
    if (data.showMean) {
        place(Qt::black, false, 3, QStringLiteral("Mittelwert ± 1 Standardabweichung"));
    }
    cv.SetBrushColor(Qt::white);
}

} // namespace korva
