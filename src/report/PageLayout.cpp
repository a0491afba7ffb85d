/*
 * Lays out reports on A4 pages and turns them into PDF bytes or a file. The same composing
 * function runs twice over a cursor y that moves down the page: the first run only counts pages,
 * the second paints them with the total in the footers. Text, Fill, Footer and Figure therefore
 * skip the painting when paint_ is false, while every change of y and every page break must come
 * out alike in both runs. Blocks ask Keep for room before they draw, and tables break themselves,
 * repeating their header on each further page.
 */
#include "report/PageLayout.h"

#include "case/Text.h"
#include "platform/Canvas.h"
#include "report/BoundsDevice.h"
#include "report/WrapText.h"

#include "io/AtomicWrite.h"
#include "io/FileAccess.h"
#include "io/Format.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace korva::report {

using cases::ToQ;

// Needed on every canvas that a window's drawing goes to, the probe in Extent as well as the PDF;
// with different fonts the measured extent would not match what is drawn.
void UseOutlineFonts(platform::Canvas& cv) {
    cv.SubstituteFont(QStringLiteral("MS Sans Serif"), TextFont);
    cv.SubstituteFont(QStringLiteral("Small Fonts"), TextFont, 7);
}

// Text of nothing but white space also becomes the dash, because it is trimmed before the test.
QString OrDash(const std::string& text) {
    const QString t = ToQ(text).trimmed();
    return t.isEmpty() ? QStringLiteral("–") : t;
}

// Takes the smallest number of blocks that will do, then spreads the columns evenly over them. 20
// columns at 9 a block need (20 + 8) / 9 = 3 blocks of (20 + 2) / 3 = 7, giving 1–7, 8–14 and
// 15–20 rather than 9, 9 and 2. No columns give no blocks, and a limit below 1 counts as 1.
std::vector<std::pair<int, int>> Blocks(int count, int perBlock) {
    std::vector<std::pair<int, int>> blocks;
    if (count <= 0) {
        return blocks;
    }
    perBlock = std::max(1, perBlock);
    const int n = (count + perBlock - 1) / perBlock;
    const int size = (count + n - 1) / n;
    for (int first = 1; first <= count; first += size) {
        blocks.emplace_back(first, std::min(count, first + size - 1));
    }
    return blocks;
}

// The text stands last in the key, so line breaks inside it cannot blur the parts before it. The
// metrics are not in the key: one cache must serve one device only. The reference returned may
// dangle once another text is inserted, so use it up or copy it before the next call.
const QStringList& LineCache::Lines(const QString& text, const QFont& font, const QFontMetrics& fm, int width) {
    const QString key = font.key() + QLatin1Char('\n') + QString::number(width) + QLatin1Char('\n') + text;
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        it = lines_.insert(key, WrapText(text, fm, width));
    }
    return *it;
}

// The page size is read once here, so the resolution, paper and margins of the writer must be set
// before.
Pages::Pages(QPdfWriter& pdf, platform::Canvas& canvas, LineCache& lines, bool paint, int pageCount, QString footer)
    : pdf_(pdf), cv_(canvas), lines_(lines), paint_(paint), pageCount_(pageCount), footer_(std::move(footer)),
      width_(pdf.width()), height_(pdf.height()) {}

// The footer belongs to the page being left, so it is drawn before the page number goes up. The
// measuring run counts the page without adding one to the PDF.
void Pages::NewPage() {
    Footer();
    if (paint_) {
        pdf_.newPage();
    }
    ++page_;
    y = MarginTop;
}

void Pages::StartPage() {
    if (!AtTop()) {
        NewPage();
    }
}

// At the top of a page nothing is gained by breaking: a block taller than a whole page would only
// leave an empty one behind it.
void Pages::Keep(int height) {
    if (height > Room() && !AtTop()) {
        NewPage();
    }
}

// Measured against the PDF writer, so that widths and line heights are those of the finished page
// and not of the screen.
QFontMetrics Pages::Metrics(int pt, bool bold) const {
    return QFontMetrics(Font(pt, bold), &pdf_);
}

QFont Pages::Font(int pt, bool bold) {
    QFont f(TextFont);
    f.setPointSize(pt);
    f.setBold(bold);
    return f;
}

const QStringList& Pages::Wrap(const QString& text, int pt, bool bold, int width) const {
    return lines_.Lines(text, Font(pt, bold), Metrics(pt, bold), width);
}

// Leaves y alone; the callers move it themselves, whether or not anything is painted.
void Pages::Text(int x, int top, const QString& text, int pt, bool bold, const QColor& color) {
    if (!paint_) {
        return;
    }
    cv_.SetBrushClear();
    cv_.SetFont(TextFont, pt, color, bold ? platform::StyleBold : platform::StyleNone);
    cv_.TextOut(x, top, text);
}

void Pages::Fill(int left, int top, int right, int bottom, const QColor& color) {
    if (!paint_) {
        return;
    }
    cv_.SetBrushColor(color);
    cv_.FillRect(left, top, right, bottom);
}

void Pages::Title(const QString& text) {
    Text(Left(), y, text, TitlePt, true);
    y += Metrics(TitlePt, true).height() + 6;
    Fill(Left(), y, Left() + Width(), y + 2, HeaderRule);
    y += 14;
}

// The gap above is added before Keep, so it counts towards the room needed; if a new page starts,
// y is reset and the gap is gone.
void Pages::Heading(const QString& text, int keepWithNext) {
    const int h = Metrics(HeadingPt, true).height() + 8;
    if (!AtTop()) {
        y += 14;
    }
    Keep(h + keepWithNext);
    Text(Left(), y, text, HeadingPt, true);
    y += h;
}

void Pages::SubHeading(const QString& text, int keepWithNext) {
    const int h = Metrics(BodyPt + 1, true).height() + 4;
    if (!AtTop()) {
        y += 6;
    }
    Keep(h + keepWithNext);
    Text(Left(), y, text, BodyPt + 1, true);
    y += h;
}

// Must add up to what Paragraph moves y by when no page breaks: three lines of 12 pixels give 3 *
// 12 + 6 = 42.
int Pages::ParagraphHeight(const QString& text, int pt) const {
    const QFontMetrics fm = Metrics(pt);
    return static_cast<int>(Wrap(text, pt, false, Width()).size()) * fm.height() + 6;
}

// Room is asked for line by line, so a long paragraph may break across pages between any two
// lines.
void Pages::Paragraph(const QString& text, int pt, const QColor& color) {
    const QFontMetrics fm = Metrics(pt);
    for (const QString& line : Wrap(text, pt, false, Width())) {
        Keep(fm.height());
        Text(Left(), y, line, pt, false, color);
        y += fm.height();
    }
    y += 6;
}

// All values start at the same x, 16 pixels right of the widest label. The label is drawn once,
// beside the first line of its value, and is not repeated when the value runs on to another page.
void Pages::Facts(const std::vector<std::pair<QString, QString>>& facts) {
    const QFontMetrics bold = Metrics(BodyPt + 1, true);
    const QFontMetrics plain = Metrics(BodyPt + 1);
    int labelWidth = 0;
    for (const auto& fact : facts) {
        labelWidth = std::max(labelWidth, bold.horizontalAdvance(fact.first));
    }
    labelWidth += 16;
    const int lineHeight = std::max(plain.height(), bold.height());
    for (const auto& fact : facts) {
        const QStringList& lines = Wrap(fact.second, BodyPt + 1, false, Width() - labelWidth);
        // A value of a few lines stays together; a longer one continues on the next page.
        Keep(static_cast<int>(std::min<qsizetype>(lines.size(), 3)) * lineHeight);
        Text(Left(), y, fact.first, BodyPt + 1, true);
        for (const QString& line : lines) {
            Keep(lineHeight);
            Text(Left() + labelWidth, y, line, BodyPt + 1);
            y += lineHeight;
        }
    }
    y += 8;
}

// The number of widths decides the number of cells: a shorter row is filled up with empty cells,
// and surplus ones are dropped. Widths must therefore be set, by SizeColumns for instance, before
// heights are asked for or the table is drawn. The lines are copied out of the cache, so later
// wrapping cannot disturb them.
std::vector<QStringList> Pages::RowCells(const Table& t, const QStringList& row, bool header) const {
    std::vector<QStringList> cells;
    for (std::size_t k = 0; k < t.widths.size(); ++k) {
        const QString cell = k < static_cast<std::size_t>(row.size()) ? row[static_cast<qsizetype>(k)] : QString();
        cells.push_back(Wrap(cell, TablePt, header, t.widths[k] - 2 * CellPadX));
    }
    return cells;
}

// Starts at 1, so a row of empty cells keeps the height of one line.
int Pages::LineCount(const std::vector<QStringList>& cells) {
    qsizetype lines = 1;
    for (const QStringList& cell : cells) {
        lines = std::max(lines, cell.size());
    }
    return static_cast<int>(lines);
}

int Pages::RowHeight(const Table& t, const QStringList& row, bool header) const {
    return LineCount(RowCells(t, row, header)) * Metrics(TablePt, header).height() + 2 * CellPadY;
}

// Adds the same padding that RowCells takes off again, so a column given this width holds its
// widest text on one line. It needs no widths yet, which lets SizeColumns call it first.
int Pages::ColumnWidth(const Table& t, std::size_t column) const {
    const QFontMetrics bold = Metrics(TablePt, true);
    const QFontMetrics plain = Metrics(TablePt);
    int w = 0;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const QStringList& row = t.rows[r];
        if (column < static_cast<std::size_t>(row.size())) {
            const QString& text = row[static_cast<qsizetype>(column)];
            // No column is wider than the page: the start of a long text tells.
            w = std::max(w, (static_cast<int>(r) < t.headerRows ? bold : plain).horizontalAdvance(text.left(Width())));
        }
    }
    return w + 2 * CellPadX;
}

int Pages::HeaderHeight(const Table& t) const {
    int h = 0;
    for (int r = 0; r < t.headerRows && r < static_cast<int>(t.rows.size()); ++r) {
        h += RowHeight(t, t.rows[static_cast<std::size_t>(r)], true);
    }
    return h;
}

// Each of the first three body rows counts with three lines at most. With lines of 13 pixels, a
// row of 20 lines adds 3 * 13 + 4 = 43 instead of 264, so one long answer does not push the whole
// table to the next page.
int Pages::TableKeep(const Table& t) const {
    constexpr int FirstRows = 3;
    int keep = (t.captioned ? CaptionHeight() : 0) + HeaderHeight(t);
    const QFontMetrics fm = Metrics(TablePt);
    for (std::size_t r = static_cast<std::size_t>(t.headerRows);
         r < t.rows.size() && r < static_cast<std::size_t>(t.headerRows + FirstRows); ++r) {
        // A row of a very long text is split as well: its first lines count.
        keep += std::min(RowHeight(t, t.rows[r], false), FirstRows * fm.height() + 2 * CellPadY);
    }
    return keep;
}

void Pages::DrawTable(const Table& t) {
    Keep(TableKeep(t));
    if (t.captioned) {
        Text(Left(), y, t.caption, BodyPt, true);
        y += CaptionHeight();
    }
    DrawHeader(t);
    // The room for body rows on a page the table continues on. The caption is taken off whenever
    // there is one, even if it did not stand above the start, because ContinueTable prints it in
    // both cases.
    const int fresh = Bottom() - MarginTop - (t.caption.isEmpty() ? 0 : CaptionHeight()) - HeaderHeight(t);
    const std::size_t last = t.rows.size() - 1;
    int rowsOnPage = 0;
    for (std::size_t r = static_cast<std::size_t>(t.headerRows); r < t.rows.size(); ++r) {
        const int h = RowHeight(t, t.rows[r], false);
        // The last row never goes on alone under the repeated header: the one before it goes with it.
        const int withLast = r + 1 == last ? h + RowHeight(t, t.rows[last], false) : 0;
        // With 30 pixels of room and two last rows of 17, the first would fit but both need 34, so
        // both move on. This asks for a row already drawn on the page, as otherwise the header
        // would be left there alone.
        const bool widow = withLast > Room() && withLast <= fresh && rowsOnPage > 0;
        // A row that fits on a fresh page moves there whole. One too tall even for that stays, and
        // DrawBodyRow splits it.
        if ((h > Room() && h <= fresh) || widow) {
            ContinueTable(t);
            rowsOnPage = 0;
        }
        DrawBodyRow(t, t.rows[r]);
        ++rowsOnPage;
    }
    y += 10;
}

// Finds the extent by drawing for real onto a device that records bounds. The fonts and the white
// brush are set as for the page itself, and the canvas goes out of scope before the bounds are
// read.
QRectF Pages::Extent(const std::function<void(platform::Canvas&)>& draw, const QRectF& limit) {
    BoundsDevice probe(Dpi);
    {
        platform::Canvas measure(&probe);
        UseOutlineFonts(measure);
        measure.SetBrushColor(Qt::white);
        draw(measure);
    }
    return limit.isNull() ? probe.Bounds() : probe.Bounds().intersected(limit);
}

// The extent is taken in both runs, as the height returned moves the caller's y. A drawing that
// puts down nothing takes no height.
int Pages::Figure(const std::function<void(platform::Canvas&)>& draw, const QRect& box, const QRectF& limit) {
    const QRectF b = Extent(draw, limit);
    if (b.isEmpty()) {
        return 0;
    }
    // The 1.0 keeps small drawings from being enlarged. An extent of 1348 by 600 in a box of 674
    // by 500 gives min(1, 0.5, 0.83) = 0.5 and takes a height of 300.
    const double scale = std::min({1.0, box.width() / b.width(), box.height() / b.height()});
    if (paint_) {
        // Taking off b.left() and b.top(), scaled, brings the extent's own corner to the box, even
        // where labels reach into negative coordinates.
        const double dx = box.left() + (box.width() - b.width() * scale) / 2.0 - b.left() * scale;
        const double dy = box.top() - b.top() * scale;
        cv_.SetTransform(QTransform(scale, 0, 0, scale, dx, dy));
        cv_.SetClipRect(b);
        cv_.SetBrushColor(Qt::white);
        draw(cv_);
        // Clip and transform have to be undone, or the text that follows would be cut off, shifted
        // and scaled like the figure.
        cv_.SetClipRect(QRectF());
        cv_.SetTransform(QTransform());
    }
    return static_cast<int>(std::ceil(b.height() * scale));
}

QFontMetrics Pages::WindowMetrics(const QString& family, int pt) const {
    QFont f(family);
    f.setPointSize(pt);
    return QFontMetrics(f, &pdf_);
}

void Pages::DrawHeader(const Table& t) {
    for (int r = 0; r < t.headerRows && r < static_cast<int>(t.rows.size()); ++r) {
        const QStringList& row = t.rows[static_cast<std::size_t>(r)];
        const std::vector<QStringList> cells = RowCells(t, row, true);
        DrawLines(t, cells, true, 0, LineCount(cells));
    }
    // Drawn over the bottom pixel of the last header row, so it adds no height that HeaderHeight
    // would have to know of.
    Fill(Left(), y - 1, Left() + TotalWidth(t), y, HeaderRule);
}

int Pages::TotalWidth(const Table& t) {
    int w = 0;
    for (int c : t.widths) {
        w += c;
    }
    return w;
}

void Pages::ContinueTable(const Table& t) {
    NewPage();
    if (!t.caption.isEmpty()) {
        Text(Left(), y, t.caption + QStringLiteral(" (Fortsetzung)"), BodyPt, true);
        y += CaptionHeight();
    }
    DrawHeader(t);
}

// Draws a slice of a row and moves y below it. Cells with fewer lines than the slice reaches stay
// blank there, but still take their width, so the columns keep their places.
void Pages::DrawLines(const Table& t, const std::vector<QStringList>& cells, bool header, int first, int count) {
    const QFontMetrics fm = Metrics(TablePt, header);
    const int h = count * fm.height() + 2 * CellPadY;
    if (header) {
        Fill(Left(), y, Left() + TotalWidth(t), y + h, HeaderFill);
    } else {
        Fill(Left(), y + h - 1, Left() + TotalWidth(t), y + h, RowRule);
    }
    int x = Left();
    for (std::size_t k = 0; k < t.widths.size() && k < cells.size(); ++k) {
        const int w = t.widths[k];
        const QStringList& lines = cells[k];
        const bool right = k < t.numeric.size() && t.numeric[k];
        int lineTop = y + CellPadY;
        for (qsizetype i = first; i < lines.size() && i < first + count; ++i) {
            const int tx = right ? x + w - CellPadX - fm.horizontalAdvance(lines[i]) : x + CellPadX;
            Text(tx, lineTop, lines[i], TablePt, header);
            lineTop += fm.height();
        }
        x += w;
    }
    y += h;
}

// Splits a row between its lines when it does not fit. With 60 pixels of room and lines of 13, (60
// - 4) / 13 = 4 lines go here; of a row of 10, the other 6 follow under the repeated header.
void Pages::DrawBodyRow(const Table& t, const QStringList& row) {
    const int lineHeight = Metrics(TablePt).height();
    const std::vector<QStringList> cells = RowCells(t, row, false);
    const int lines = LineCount(cells);
    bool moved = false;
    for (int first = 0; first < lines;) {
        const int fit = (Room() - 2 * CellPadY) / lineHeight;
        // If not even one line fits, the row starts on the next page. The flag allows this once:
        // below the repeated header AtTop is false again, so without it a header that fills the
        // page would cause page after page.
        if (fit < 1 && first == 0 && !moved && !AtTop()) {
            ContinueTable(t);
            moved = true;
            continue;
        }
        // At least one line is drawn each time round, even where it does not fit, so the loop
        // comes to an end.
        const int count = std::clamp(fit, 1, lines - first);
        DrawLines(t, cells, false, first, count);
        first += count;
        if (first < lines) {
            ContinueTable(t);
        }
    }
}

void Pages::Footer() {
    if (!paint_) {
        return;
    }
    const int top = height_ - MarginBottom + 26;
    Fill(Left(), top, Left() + Width(), top + 1, RowRule);
    const QFontMetrics fm = Metrics(FooterPt);
    const QString number = io::Format(u"Seite %1 von %2", page_, pageCount_);
    const int numberWidth = fm.horizontalAdvance(number);
    // One line: a long name ends in "…". Only its start is measured, however long it is.
    const QString footer = fm.elidedText(footer_.left(Width()), Qt::ElideRight, Width() - numberWidth - 24);
    Text(Left(), top + 6, footer, FooterPt, false, FooterColor);
    Text(Left() + Width() - numberWidth, top + 6, number, FooterPt, false, FooterColor);
}

// The first row sets the number of columns. All number columns share the widest one's width, which
// lets MatrixBlocks work out how many fit by a plain division.
void SizeColumns(const Pages& p, Table& t, int maxLabelWidth, int minNumberWidth) {
    const std::size_t columns = t.rows.empty() ? 0 : static_cast<std::size_t>(t.rows.front().size());
    int numberWidth = minNumberWidth;
    for (std::size_t k = 1; k < columns; ++k) {
        numberWidth = std::max(numberWidth, p.ColumnWidth(t, k));
    }
    t.widths = {std::min(p.ColumnWidth(t, 0) + 8, maxLabelWidth)};
    t.numeric = {false};
    for (std::size_t k = 1; k < columns; ++k) {
        t.widths.push_back(numberWidth);
        t.numeric.push_back(true);
    }
}

std::vector<Table> MatrixBlocks(const Pages& p, const QString& caption, const QString& corner,
                                const QStringList& rowLabels, int columnCount,
                                const std::function<QString(int, int)>& cell) {
    Table all;
    all.rows.push_back(QStringList{corner});
    for (int j = 1; j <= columnCount; ++j) {
        all.rows.front() << QString::number(j);
    }
    for (qsizetype i = 0; i < rowLabels.size(); ++i) {
        QStringList row{rowLabels[i]};
        for (int j = 1; j <= columnCount; ++j) {
            row << cell(static_cast<int>(i) + 1, j);
        }
        all.rows.push_back(row);
    }
    // The whole matrix is sized once before it is cut, so labels and numbers are equally wide in
    // each block. Labels get at most two fifths of the page: of 674 pixels that is 269, and the
    // remaining 405 hold 9 columns of 45.
    SizeColumns(p, all, p.Width() * 2 / 5);
    // Without number columns there is no second width; the 1 only avoids a division by zero, as
    // Blocks then returns nothing.
    const int numberWidth = all.widths.size() > 1 ? all.widths[1] : 1;
    const auto blocks = Blocks(columnCount, (p.Width() - all.widths.front()) / numberWidth);

    std::vector<Table> tables;
    for (const auto& [first, last] : blocks) {
        Table t;
        t.captioned = blocks.size() > 1;
        // A single block gets its caption too, though it is not shown at the start: it appears
        // only if the table continues on another page.
        t.caption = t.captioned ? io::Format(u"%1, Spalten %2 bis %3", caption, first, last) : caption;
        for (const QStringList& row : all.rows) {
            // Index 0 of a row is its label, so the 1-based column number is also its index.
            t.rows.push_back(QStringList{row.front()} + row.mid(first, last - first + 1));
        }
        t.widths = {all.widths.front()};
        t.numeric = {false};
        for (int j = first; j <= last; ++j) {
            t.widths.push_back(numberWidth);
            t.numeric.push_back(true);
        }
        tables.push_back(t);
    }
    return tables;
}

// The heading asks for room for the whole paragraph and the start of the first table, so that
// these three stand together where a page can hold them.
void TableSection(Pages& p, const QString& heading, const QString& text, const std::vector<Table>& tables) {
    p.Heading(heading, p.ParagraphHeight(text) + (tables.empty() ? 0 : p.TableKeep(tables.front())));
    p.Paragraph(text);
    for (const Table& t : tables) {
        p.DrawTable(t);
    }
}

// `compose` must do the same on both calls: if the second run broke pages differently, the total
// in the footers would be wrong. Both runs share the line cache, and only the second one starts
// the canvas. On failure the caller's bytes are left untouched.
std::optional<io::WriteError> RenderReport(const QString& title, const QString& footer,
                                           const std::function<void(Pages&)>& compose, QByteArray& pdfBytes) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(Dpi);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Korva"));

        platform::Canvas canvas(&pdf);
        UseOutlineFonts(canvas);
        LineCache lines;
        int pageCount = 0;
        {
            Pages measure(pdf, canvas, lines, false, 0, footer);
            compose(measure);
            pageCount = measure.PageNumber();
        }
        if (!canvas.Begin()) {
            const QString cannot = QStringLiteral("Der Bericht lässt sich nicht erstellen.");
            return io::WriteError{QString(), cannot, cannot};
        }
        Pages pages(pdf, canvas, lines, true, pageCount, footer);
        compose(pages);
        // NewPage writes the footer only of a page that is being left, so the last page needs this
        // call.
        pages.Finish();
        canvas.Flush(); // ends the document
    }
    // The writer and its canvas have gone out of scope by now, so nothing writes to the buffer any
    // more when its bytes are moved out.
    pdfBytes = std::move(bytes);
    return std::nullopt;
}

std::optional<io::WriteError> WriteReportFile(const QByteArray& pdf, const QString& path, const QStringList& inputs) {
    // A failed report leaves a file of that name as it was. A report holds the answers of participants:
    // like their cases, it is its owner's alone.
    std::optional<io::WriteError> failed = io::WriteFileAtomically(path, pdf, inputs, io::Readers::OwnerOnly);
    if (failed) {
        // Only the message is replaced, to name the report by its file name without the folder;
        // the reason stays in the error as it was given.
        failed->message = io::Format(u"Der Bericht „%1“ lässt sich nicht schreiben: %2",
                                     io::EscapeControls(QFileInfo(path).fileName()), failed->reason);
    }
    return failed;
}

} // namespace korva::report
