#include "views/Report.h"

#include "analysis/Fanal.h"
#include "app/CaseState.h"
#include "app/Text.h"
#include "case/QualityHints.h"
#include "io/AtomicWrite.h"
#include "io/FileAccess.h"
#include "io/NumberText.h"
#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "rating/SplitScale.h"
#include "views/FAForm.h"
#include "views/FasGeometry.h"
#include "views/WrapText.h"
#include "views/fasForm.h"
#include "views/profilForm.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPageSize>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextItem>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

namespace korva {

namespace {

// The pages are measured in the windows' own pixels: at 96 pixels to the inch the charts come out at
// the size they have on the screen, and their fixed pixel distances (label spacing, point circles)
// keep their proportions to the text.
constexpr int Dpi = 96;
constexpr int MarginX = 60;
constexpr int MarginTop = 56;
constexpr int MarginBottom = 76;

const QString TextFont = QStringLiteral("Tahoma");
constexpr int TitlePt = 16;
constexpr int HeadingPt = 12;
constexpr int BodyPt = 9;
constexpr int TablePt = 8;
constexpr int FooterPt = 7;
constexpr int CellPadX = 4;
constexpr int CellPadY = 2;

const QColor HeaderFill(226, 231, 238);
const QColor RowRule(214, 214, 214);
const QColor HeaderRule(120, 120, 120);
const QColor FooterColor(90, 90, 90);

// The windows' bitmap fonts have no outlines to put into a PDF; their outline neighbour stands in.
void UseOutlineFonts(platform::Canvas& cv) {
    cv.SubstituteFont(QStringLiteral("MS Sans Serif"), TextFont);
    cv.SubstituteFont(QStringLiteral("Small Fonts"), TextFont, 7);
}

int ScaleCount() {
    return std::clamp<int>(CaseData->ScaleCount, 0, Fanal::MaxScales);
}
int ConceptCount() {
    return std::clamp<int>(CaseData->ConceptCount, 0, Fanal::MaxConcepts);
}

QString ScaleLabel(int s) {
    return QString::number(s) + QStringLiteral(". ") + ToQ(CaseData->ScaleNames[s]);
}
QString ConceptLabel(int c) {
    return QString::number(c) + QStringLiteral(". ") + ToQ(CaseData->ConceptNames[c]);
}

// --- The extent of a drawing -----------------------------------------------------------------------
// A paint device that paints nothing and records where everything would go, text included, so that a
// window's chart can be placed on a page and scaled down when its labels would run off it. It has the
// pages' resolution, so text measures the same on both.

class BoundsEngine : public QPaintEngine {
public:
    BoundsEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override {
        if ((state.state() & DirtyTransform) != 0) {
            transform_ = state.transform();
        }
        if ((state.state() & DirtyPen) != 0) {
            penWidth_ = state.pen().style() == Qt::NoPen ? 0.0 : std::max(1.0, state.pen().widthF());
        }
    }

    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            Add(QRectF(lines[i].p1(), lines[i].p2()).normalized(), penWidth_);
        }
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            Add(rects[i].normalized(), penWidth_);
        }
    }
    void drawEllipse(const QRectF& rect) override { Add(rect.normalized(), penWidth_); }
    void drawPoints(const QPointF* points, int count) override {
        for (int i = 0; i < count; ++i) {
            Add(QRectF(points[i], QSizeF(0, 0)), penWidth_);
        }
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        for (int i = 0; i < count; ++i) {
            Add(QRectF(points[i], QSizeF(0, 0)), penWidth_);
        }
    }
    void drawPath(const QPainterPath& path) override { Add(path.boundingRect(), penWidth_); }
    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { Add(rect, 0.0); }
    void drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        Add(rect, 0.0);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        Add(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()), 0.0);
    }

    QRectF Bounds() const { return bounds_; }

private:
    void Add(const QRectF& rect, double penWidth) {
        const double half = penWidth / 2.0;
        const QRectF r = transform_.mapRect(rect.adjusted(-half, -half, half, half));
        bounds_ = bounds_.isNull() ? r : bounds_.united(r);
    }

    QTransform transform_;
    double penWidth_ = 1.0;
    QRectF bounds_;
};

class BoundsDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }
    QRectF Bounds() const { return engine_.Bounds(); }

protected:
    int metric(PaintDeviceMetric m) const override {
        constexpr int Extent = 100000; // room for any chart, and for what it draws left of or above 0
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return Extent;
        case PdmWidthMM:
        case PdmHeightMM:
            return Extent * 254 / (Dpi * 10);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return Dpi;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    mutable BoundsEngine engine_;
};

// --- Tables ----------------------------------------------------------------------------------------

struct Table {
    QString caption;        // repeated with "(Fortsetzung)" above the header on a new page
    bool captioned = false; // the caption stands above the table from the start
    std::vector<int> widths;
    std::vector<bool> numeric; // right-aligned
    int headerRows = 1;
    std::vector<QStringList> rows; // header rows first
};

// Column blocks for a matrix too wide for the page: the first `count` columns split into blocks of
// nearly equal size, each at most `perBlock` wide.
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

// --- Pages -----------------------------------------------------------------------------------------

// The lines of every text wrapped so far: the drawing run takes them from the measuring run, which
// matters for long texts.
class LineCache {
public:
    const QStringList& Lines(const QString& text, const QFont& font, const QFontMetrics& fm, int width) {
        const QString key = font.key() + QLatin1Char('\n') + QString::number(width) + QLatin1Char('\n') + text;
        auto it = lines_.find(key);
        if (it == lines_.end()) {
            it = lines_.insert(key, WrapText(text, fm, width));
        }
        return *it;
    }

private:
    QHash<QString, QStringList> lines_;
};

// Lays out the report from top to bottom. The first run only measures and counts the pages, the
// second draws them with "Seite n von N" in the footers; both take the same decisions.
class Pages {
public:
    Pages(QPdfWriter& pdf, platform::Canvas& canvas, LineCache& lines, bool paint, int pageCount, QString footer)
        : pdf_(pdf), cv_(canvas), lines_(lines), paint_(paint), pageCount_(pageCount), footer_(std::move(footer)),
          width_(pdf.width()), height_(pdf.height()) {}

    int Left() const { return MarginX; }
    int Width() const { return width_ - 2 * MarginX; }
    int Bottom() const { return height_ - MarginBottom; }
    int Room() const { return Bottom() - y; }
    int PageNumber() const { return page_; }

    void NewPage() {
        Footer();
        if (paint_) {
            pdf_.newPage();
        }
        ++page_;
        y = MarginTop;
    }
    bool AtTop() const { return y == MarginTop; }
    void StartPage() {
        if (!AtTop()) {
            NewPage();
        }
    }
    // Starts a new page unless `height` fits on this one.
    void Keep(int height) {
        if (height > Room() && !AtTop()) {
            NewPage();
        }
    }
    void Finish() { Footer(); }

    static QFont Font(int pt, bool bold) {
        QFont f(TextFont);
        f.setPointSize(pt);
        f.setBold(bold);
        return f;
    }
    QFontMetrics Metrics(int pt, bool bold = false) const { return QFontMetrics(Font(pt, bold), &pdf_); }

    // `text` broken into lines of at most `width` pixels.
    const QStringList& Wrap(const QString& text, int pt, bool bold, int width) const {
        return lines_.Lines(text, Font(pt, bold), Metrics(pt, bold), width);
    }

    void Text(int x, int top, const QString& text, int pt, bool bold = false, const QColor& color = Qt::black) {
        if (!paint_) {
            return;
        }
        cv_.SetBrushClear();
        cv_.SetFont(TextFont, pt, color, bold ? platform::StyleBold : platform::StyleNone);
        cv_.TextOut(x, top, text);
    }
    void Fill(int left, int top, int right, int bottom, const QColor& color) {
        if (!paint_) {
            return;
        }
        cv_.SetBrushColor(color);
        cv_.FillRect(left, top, right, bottom);
    }

    void Title(const QString& text) {
        Text(Left(), y, text, TitlePt, true);
        y += Metrics(TitlePt, true).height() + 6;
        Fill(Left(), y, Left() + Width(), y + 2, HeaderRule);
        y += 14;
    }

    // A section heading, kept on one page with the first `keepWithNext` pixels of what follows.
    void Heading(const QString& text, int keepWithNext) {
        const int h = Metrics(HeadingPt, true).height() + 8;
        if (!AtTop()) {
            y += 14;
        }
        Keep(h + keepWithNext);
        Text(Left(), y, text, HeadingPt, true);
        y += h;
    }

    // A heading within a section, kept on one page with the first `keepWithNext` pixels of what follows.
    void SubHeading(const QString& text, int keepWithNext) {
        const int h = Metrics(BodyPt + 1, true).height() + 4;
        if (!AtTop()) {
            y += 6;
        }
        Keep(h + keepWithNext);
        Text(Left(), y, text, BodyPt + 1, true);
        y += h;
    }

    int ParagraphHeight(const QString& text, int pt = BodyPt) const {
        const QFontMetrics fm = Metrics(pt);
        return static_cast<int>(Wrap(text, pt, false, Width()).size()) * fm.height() + 6;
    }

    void Paragraph(const QString& text, int pt = BodyPt, const QColor& color = Qt::black) {
        const QFontMetrics fm = Metrics(pt);
        for (const QString& line : Wrap(text, pt, false, Width())) {
            Keep(fm.height());
            Text(Left(), y, line, pt, false, color);
            y += fm.height();
        }
        y += 6;
    }

    // Label and value pairs, one a line, the values in a column of their own.
    void Facts(const std::vector<std::pair<QString, QString>>& facts) {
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

    // The lines of each cell of a row.
    std::vector<QStringList> RowCells(const Table& t, const QStringList& row, bool header) const {
        std::vector<QStringList> cells;
        for (std::size_t k = 0; k < t.widths.size(); ++k) {
            const QString cell = k < static_cast<std::size_t>(row.size()) ? row[static_cast<qsizetype>(k)] : QString();
            cells.push_back(Wrap(cell, TablePt, header, t.widths[k] - 2 * CellPadX));
        }
        return cells;
    }
    static int LineCount(const std::vector<QStringList>& cells) {
        qsizetype lines = 1;
        for (const QStringList& cell : cells) {
            lines = std::max(lines, cell.size());
        }
        return static_cast<int>(lines);
    }
    int RowHeight(const Table& t, const QStringList& row, bool header) const {
        return LineCount(RowCells(t, row, header)) * Metrics(TablePt, header).height() + 2 * CellPadY;
    }

    // The width a column needs for its widest cell, headings in bold.
    int ColumnWidth(const Table& t, std::size_t column) const {
        const QFontMetrics bold = Metrics(TablePt, true);
        const QFontMetrics plain = Metrics(TablePt);
        int w = 0;
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            const QStringList& row = t.rows[r];
            if (column < static_cast<std::size_t>(row.size())) {
                const QString& text = row[static_cast<qsizetype>(column)];
                // No column is wider than the page: the start of a long text tells.
                w = std::max(w,
                             (static_cast<int>(r) < t.headerRows ? bold : plain).horizontalAdvance(text.left(Width())));
            }
        }
        return w + 2 * CellPadX;
    }

    int HeaderHeight(const Table& t) const {
        int h = 0;
        for (int r = 0; r < t.headerRows && r < static_cast<int>(t.rows.size()); ++r) {
            h += RowHeight(t, t.rows[static_cast<std::size_t>(r)], true);
        }
        return h;
    }

    // The table at the left margin; rows that do not fit go on the next page under the repeated
    // header. Keeps the header with the first rows.
    int TableHeight(const Table& t) const {
        int h = HeaderHeight(t);
        for (std::size_t r = static_cast<std::size_t>(t.headerRows); r < t.rows.size(); ++r) {
            h += RowHeight(t, t.rows[r], false);
        }
        return h;
    }

    int CaptionHeight() const { return Metrics(BodyPt, true).height() + 4; }

    // What of a table has to fit where it starts: its header and first rows (the table then goes on
    // on the next page), or all of it when it is that short.
    int TableKeep(const Table& t) const {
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

    // A table starts where it is when its first rows fit there; the rest follows on further pages, under
    // the caption with "(Fortsetzung)" and the repeated header. A row taller than a page is split
    // between its lines.
    void DrawTable(const Table& t) {
        Keep(TableKeep(t));
        if (t.captioned) {
            Text(Left(), y, t.caption, BodyPt, true);
            y += CaptionHeight();
        }
        DrawHeader(t);
        const int fresh = Bottom() - MarginTop - (t.caption.isEmpty() ? 0 : CaptionHeight()) - HeaderHeight(t);
        for (std::size_t r = static_cast<std::size_t>(t.headerRows); r < t.rows.size(); ++r) {
            const int h = RowHeight(t, t.rows[r], false);
            if (h > Room() && h <= fresh) {
                ContinueTable(t);
            }
            DrawBodyRow(t, t.rows[r]);
        }
        y += 10;
    }

    // Where a window's drawing (in its own pixel coordinates) puts anything, text included, as far as
    // it lies inside `limit` (unless that is null).
    static QRectF Extent(const std::function<void(platform::Canvas&)>& draw, const QRectF& limit = {}) {
        BoundsDevice probe;
        {
            platform::Canvas measure(&probe);
            UseOutlineFonts(measure);
            measure.SetBrushColor(Qt::white);
            draw(measure);
        }
        return limit.isNull() ? probe.Bounds() : probe.Bounds().intersected(limit);
    }

    // Places a window's drawing in the box: centred across the box at its top, at its own size, or
    // scaled down when its whole extent, labels included, would not fit. Whatever lies outside `limit`
    // (in the drawing's coordinates; everything when null), such as the end of a label a thousand
    // characters long, is cut off instead. Returns the height it takes.
    int Figure(const std::function<void(platform::Canvas&)>& draw, const QRect& box, const QRectF& limit = {}) {
        const QRectF b = Extent(draw, limit);
        if (b.isEmpty()) {
            return 0;
        }
        const double scale = std::min({1.0, box.width() / b.width(), box.height() / b.height()});
        if (paint_) {
            const double dx = box.left() + (box.width() - b.width() * scale) / 2.0 - b.left() * scale;
            const double dy = box.top() - b.top() * scale;
            cv_.SetTransform(QTransform(scale, 0, 0, scale, dx, dy));
            cv_.SetClipRect(b);
            cv_.SetBrushColor(Qt::white);
            draw(cv_);
            cv_.SetClipRect(QRectF());
            cv_.SetTransform(QTransform());
        }
        return static_cast<int>(std::ceil(b.height() * scale));
    }

    // The metrics of a font the windows draw with, as on these pages.
    QFontMetrics WindowMetrics(const QString& family, int pt) const {
        QFont f(family);
        f.setPointSize(pt);
        return QFontMetrics(f, &pdf_);
    }

    int y = MarginTop;

private:
    void DrawHeader(const Table& t) {
        for (int r = 0; r < t.headerRows && r < static_cast<int>(t.rows.size()); ++r) {
            const QStringList& row = t.rows[static_cast<std::size_t>(r)];
            const std::vector<QStringList> cells = RowCells(t, row, true);
            DrawLines(t, cells, true, 0, LineCount(cells));
        }
        Fill(Left(), y - 1, Left() + TotalWidth(t), y, HeaderRule);
    }

    static int TotalWidth(const Table& t) {
        int w = 0;
        for (int c : t.widths) {
            w += c;
        }
        return w;
    }

    // The table goes on on the next page.
    void ContinueTable(const Table& t) {
        NewPage();
        if (!t.caption.isEmpty()) {
            Text(Left(), y, t.caption + QStringLiteral(" (Fortsetzung)"), BodyPt, true);
            y += CaptionHeight();
        }
        DrawHeader(t);
    }

    // The cells' lines first..first + count - 1, as a row `count` lines high.
    void DrawLines(const Table& t, const std::vector<QStringList>& cells, bool header, int first, int count) {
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

    // A body row, in parts on as many pages as it needs.
    void DrawBodyRow(const Table& t, const QStringList& row) {
        const int lineHeight = Metrics(TablePt).height();
        const std::vector<QStringList> cells = RowCells(t, row, false);
        const int lines = LineCount(cells);
        bool moved = false;
        for (int first = 0; first < lines;) {
            const int fit = (Room() - 2 * CellPadY) / lineHeight;
            if (fit < 1 && first == 0 && !moved && !AtTop()) {
                ContinueTable(t);
                moved = true;
                continue;
            }
            const int count = std::clamp(fit, 1, lines - first);
            DrawLines(t, cells, false, first, count);
            first += count;
            if (first < lines) {
                ContinueTable(t);
            }
        }
    }

    void Footer() {
        if (!paint_) {
            return;
        }
        const int top = height_ - MarginBottom + 26;
        Fill(Left(), top, Left() + Width(), top + 1, RowRule);
        const QFontMetrics fm = Metrics(FooterPt);
        const QString number = QStringLiteral("Seite %1 von %2").arg(page_).arg(pageCount_);
        const int numberWidth = fm.horizontalAdvance(number);
        // One line: a long name ends in "…". Only its start is measured, however long it is.
        const QString footer = fm.elidedText(footer_.left(Width()), Qt::ElideRight, Width() - numberWidth - 24);
        Text(Left(), top + 6, footer, FooterPt, false, FooterColor);
        Text(Left() + Width() - numberWidth, top + 6, number, FooterPt, false, FooterColor);
    }

    QPdfWriter& pdf_;
    platform::Canvas& cv_;
    LineCache& lines_;
    bool paint_;
    int pageCount_;
    QString footer_;
    int width_;
    int height_;
    int page_ = 1;
};

// --- The sections ----------------------------------------------------------------------------------

QString OrDash(const std::string& text) {
    const QString t = ToQ(text).trimmed();
    return t.isEmpty() ? QStringLiteral("–") : t;
}

void Heading(Pages& p) {
    p.Title(QStringLiteral("Semantisches Differential – Bericht"));
    p.Facts({
        {QStringLiteral("Name"), OrDash(CaseData->Name)},
        {QStringLiteral("Geburtsdatum"), OrDash(CaseData->BirthDate)},
        {QStringLiteral("Testdatum"), OrDash(CaseData->TestDate)},
        {QStringLiteral("Umfang"), QStringLiteral("%1 Skalen, %2 Begriffe").arg(ScaleCount()).arg(ConceptCount())},
        {QStringLiteral("Bericht erstellt"), platform::TodayShortDate()},
    });
}

// A table of numbers under a column of labels: the labels as wide as they need (wrapped beyond
// `maxLabelWidth`), every number column as wide as the widest number or heading.
void SizeColumns(const Pages& p, Table& t, int maxLabelWidth, int minNumberWidth = 0) {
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

// A matrix in column blocks that fit across the page, each block under its caption when there are
// several. `cell(row, column)` gives the numbers; rows and columns are 1-based.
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
    SizeColumns(p, all, p.Width() * 2 / 5);
    const int numberWidth = all.widths.size() > 1 ? all.widths[1] : 1;
    const auto blocks = Blocks(columnCount, (p.Width() - all.widths.front()) / numberWidth);

    std::vector<Table> tables;
    for (const auto& [first, last] : blocks) {
        Table t;
        t.captioned = blocks.size() > 1;
        t.caption = t.captioned ? QStringLiteral("%1, Spalten %2 bis %3").arg(caption).arg(first).arg(last) : caption;
        for (const QStringList& row : all.rows) {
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

// A section of a heading, a paragraph and tables; the heading stays with the start of the first table.
void TableSection(Pages& p, const QString& heading, const QString& text, const std::vector<Table>& tables) {
    p.Heading(heading, p.ParagraphHeight(text) + (tables.empty() ? 0 : p.TableKeep(tables.front())));
    p.Paragraph(text);
    for (const Table& t : tables) {
        p.DrawTable(t);
    }
}

void FactorSection(Pages& p) {
    const int m = ScaleCount();

    // The chart as the tables window draws it beside its grid, whose top gives the chart its vertical
    // scale there; the same top is used here.
    std::array<double, 5> eig{};
    for (int k = 1; k <= Fanal::FactorCount; ++k) {
        eig[static_cast<std::size_t>(k - 1)] = Fanal::Eigenvalues[k];
    }
    constexpr int ChartScreenHeight = 768; // a chart 230 pixels high
    const EigenChartGeometry g = ComputeEigenChart(0, 37, 0, ChartScreenHeight, 4 * (p.Width() - 4), eig);
    const int chartHeight = g.H + 40;

    p.Heading(QStringLiteral("Faktorenanalyse"), chartHeight + 60);
    p.Paragraph(QStringLiteral("Hauptfaktorenanalyse der Korrelationen der Skalen über die Begriffe: die Eigenwerte "
                               "der fünf Faktoren, die Ladungen jeder Skala auf ihnen und ihre Kommunalität h^2."));
    p.y += p.Figure([&g](platform::Canvas& cv) { DrawEigenChart(cv, g); },
                    QRect(p.Left(), p.y + 4, p.Width(), chartHeight)) +
           16;

    // The grid of the tables window: the eigenvalues above the loadings.
    Table t;
    t.caption = QStringLiteral("Eigenwerte und Ladungen");
    t.headerRows = 3;
    QStringList eigenHeads{QStringLiteral("Eigenwerte")};
    QStringList eigenValues{QString()};
    QStringList factorHeads{QStringLiteral("Skalen")};
    for (int k = 1; k <= Fanal::FactorCount; ++k) {
        eigenHeads << QString::number(k) + QStringLiteral(". E-Wert");
        eigenValues << FixedText(Fanal::Eigenvalues[k], 2);
        factorHeads << QString::number(k) + QStringLiteral(". Faktor");
    }
    eigenHeads << QString();
    eigenValues << QString();
    factorHeads << QStringLiteral("h^2");
    t.rows = {eigenHeads, eigenValues, factorHeads};
    for (int i = 1; i <= m; ++i) {
        QStringList row{ScaleLabel(i)};
        for (int f = 1; f <= Fanal::CommunalityRow; ++f) {
            row << FixedText(Fanal::Loadings[f][i], 4);
        }
        t.rows.push_back(row);
    }
    SizeColumns(p, t, p.Width() - 6 * 62, 62);
    p.DrawTable(t);
}

void CorrelationSection(Pages& p) {
    const int m = ScaleCount();
    QStringList labels;
    for (int i = 1; i <= m; ++i) {
        labels << ScaleLabel(i);
    }
    TableSection(p, QStringLiteral("Korrelationsmatrix"),
                 QStringLiteral("Die Korrelationen der Skalen über die Begriffe. Die Spalten tragen die Nummern der "
                                "Skalen; passen nicht alle nebeneinander, folgen sie in Blöcken untereinander."),
                 MatrixBlocks(p, QStringLiteral("Korrelationen"), QStringLiteral("Skalen"), labels, m,
                              [](int i, int j) { return FixedText(Fanal::RFull[i][j], 2); }));
}

void StatisticsSection(Pages& p) {
    Table t;
    t.caption = QStringLiteral("Mittelwerte und Standardabweichungen");
    t.rows.push_back({QStringLiteral("Skalen"), QStringLiteral("Mittelwert"), QStringLiteral("Standardabweichung")});
    for (int s = 1; s <= ScaleCount(); ++s) {
        t.rows.push_back(
            {ScaleLabel(s), FixedText(Fanal::ScaleStats[s].mean, 2), FixedText(Fanal::ScaleStats[s].sd, 2)});
    }
    SizeColumns(p, t, p.Width() - 2 * 120);
    TableSection(p, QStringLiteral("Mittelwerte und Standardabweichungen"),
                 QStringLiteral("Die Antworten auf jeder Skala über alle Begriffe (0 am linken, 100 am rechten Pol): "
                                "ihr Mittelwert und ihre Standardabweichung (Stichprobe, geteilt durch n - 1)."),
                 {t});
}

void FactorSpaceSection(Pages& p, const ReportOptions& options) {
    const int n = ConceptCount();
    p.StartPage();
    p.Heading(QStringLiteral("Faktorenraum"), 600);
    if (!options.factorScores) {
        // The engine's message says that the scores cannot be found, and why; it is not repeated.
        const QString reason = ToQ(Fanal::StatusMessage(Fanal::LastStatus()));
        p.Paragraph((reason.isEmpty()
                         ? QStringLiteral("Die Faktorenwerte der Begriffe lassen sich für diesen Fall nicht "
                                          "ermitteln.")
                         : reason) +
                    QStringLiteral(" Die Grafik des Faktorenraums und die Tabelle der Faktorenwerte fehlen daher."));
        return;
    }

    // The view the window opens with: turned by 30 degrees, the ends of the axes at the largest
    // absolute score on factor 1; the limit as the window's field holds it.
    double axisRange = 0.0;
    for (int c = 1; c <= n; ++c) {
        axisRange = std::max(axisRange, std::fabs(Fanal::FactorScores[c][1]));
    }
    const QString limitText = FasGeometry::FormatSatLimit(options.satLimit);
    const double satLimit = FasGeometry::ParseSatLimit(limitText).value_or(options.satLimit);
    p.Paragraph(QStringLiteral("Die Begriffe im Raum der ersten drei Faktoren, wie das Fenster sie beim Öffnen zeigt: "
                               "gedreht um 30 Grad, die Achsenenden bei %1, dem größten Betrag der Werte auf Faktor 1. "
                               "Faktor 1 ist blau, Faktor 2 grün, Faktor 3 (die Höhe über der Ebene) rot. An den "
                               "Achsenenden stehen die Pole der Skalen, deren Ladung auf dem Faktor dem Betrag nach "
                               "mindestens das Sat-Limit %2 erreicht, die stärkste zuoberst.")
                    .arg(FixedText(axisRange, 2), limitText));

    // Drawn as the window shows it on a full-HD screen, then scaled to the page: the labels keep their
    // size relative to the chart.
    const FasGeometry::View view = FasGeometry::MakeView(1920, 1080, TfasForm::PanelHeight, 30);
    const TfasForm::ChartOptions chart{axisRange, satLimit, true, true};
    const QRect box(p.Left(), p.y + 8, p.Width(), std::min(p.Room() - 8, 640));
    // Labels may run half a screen beyond its sides and its bottom; a longer one is cut there.
    const QRectF limit(-960, TfasForm::PanelHeight, 3840, 1080 - TfasForm::PanelHeight + 540);
    p.y += p.Figure([&](platform::Canvas& cv) { TfasForm::DrawChartOn(cv, view, chart); }, box, limit) + 20;

    // The numbers behind the points.
    Table t;
    t.caption = QStringLiteral("Faktorenwerte");
    QStringList head{QStringLiteral("Begriffe")};
    for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
        head << QString::number(f) + QStringLiteral(". Faktor");
    }
    t.rows.push_back(head);
    for (int c = 1; c <= n; ++c) {
        QStringList row{ConceptLabel(c)};
        for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
            row << FixedText(Fanal::FactorScores[c][f], 4);
        }
        t.rows.push_back(row);
    }
    SizeColumns(p, t, p.Width() - 3 * 80, 80);
    TableSection(p, QStringLiteral("Faktorenwerte"),
                 QStringLiteral("Die geschätzten Werte der Begriffe auf den ersten drei Faktoren."), {t});
}

void ProfileSection(Pages& p) {
    const int m = ScaleCount();
    const int n = ConceptCount();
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
        nameWidths.push_back(fm.horizontalAdvance(ConceptLabel(c)));
    }
    std::vector<int> sorted = nameWidths;
    std::sort(sorted.begin(), sorted.end());
    const int typical = sorted.empty() ? 0 : sorted[sorted.size() * 4 / 5];
    const int columns = std::clamp(p.Width() / (typical + Swatch + 24), 1, 4);
    const int columnWidth = p.Width() / columns;
    const int textWidth = columnWidth - Swatch - 16;
    std::vector<int> rowHeights(static_cast<std::size_t>((n + columns - 1) / columns), 0);
    for (int c = 1; c <= n; ++c) {
        int& h = rowHeights[static_cast<std::size_t>((c - 1) / columns)];
        h = std::max(h, static_cast<int>(p.Wrap(ConceptLabel(c), TablePt, false, textWidth).size()) * fm.height() + 2);
    }
    int keyHeight = p.CaptionHeight() + 28;
    for (int h : rowHeights) {
        keyHeight += h;
    }

    // The window puts the axes at a quarter and three quarters of its width with the poles outside
    // them; a width is chosen at which the poles just fit beside the axes, so that the lines get as
    // much of the page as the labels leave. Only poles too long for any such width make the chart
    // smaller; it is then drawn taller, so that it still fills the page's height once scaled.
    const QFontMetrics poleMetrics = p.WindowMetrics(QStringLiteral("Times New Roman"), 8);
    int maxLeft = 0;
    int maxRight = 0;
    for (int s = 1; s <= m; ++s) {
        const auto poles = SplitScale(ToQ(CaseData->ScaleNames[s]));
        maxLeft = std::max(maxLeft, poleMetrics.horizontalAdvance(poles.first));
        maxRight = std::max(maxRight, poleMetrics.horizontalAdvance(poles.second));
    }
    const int chartWidth = std::clamp(2 * (p.Width() - maxLeft - maxRight - 24), p.Width(), 2 * p.Width());
    const int chartHeight = std::max(240, p.Room() - keyHeight - 16);
    const auto drawing = [](const ProfileGeometry& g) {
        return [g](platform::Canvas& cv) { DrawProfile(cv, g, *CaseData); };
    };
    // Poles may reach half the chart's width beyond either side; a longer one is cut there.
    const auto limit = [chartWidth](int height) {
        return QRectF(-chartWidth / 2.0, -height, 2.0 * chartWidth, 3.0 * height);
    };
    ProfileGeometry g = ComputeProfileGeometry(chartWidth, chartHeight, 0, m);
    const QRectF extent = Pages::Extent(drawing(g), limit(chartHeight));
    int drawnHeight = chartHeight;
    if (extent.width() > p.Width()) {
        drawnHeight = static_cast<int>(chartHeight * extent.width() / p.Width());
        g = ComputeProfileGeometry(chartWidth, drawnHeight, 0, m);
    }
    p.y += p.Figure(drawing(g), QRect(p.Left(), p.y + 12, p.Width(), chartHeight), limit(drawnHeight)) + 28;

    p.Keep(std::min(keyHeight, p.Bottom() - MarginTop));
    p.Text(p.Left(), p.y, QStringLiteral("Begriffe"), BodyPt, true);
    p.y += p.CaptionHeight();
    int rowTop = p.y;
    for (int c = 1; c <= n; ++c) {
        const auto row = static_cast<std::size_t>((c - 1) / columns);
        const int x = p.Left() + ((c - 1) % columns) * columnWidth;
        int y = rowTop;
        p.Fill(x, y + fm.height() / 2 - 1, x + Swatch, y + fm.height() / 2 + 2, ProfileColor(c));
        for (const QString& line : p.Wrap(ConceptLabel(c), TablePt, false, textWidth)) {
            p.Text(x + Swatch + 6, y, line, TablePt);
            y += fm.height();
        }
        if ((c - 1) % columns == columns - 1 || c == n) {
            rowTop += rowHeights[row];
        }
    }
    p.y = rowTop + 8;
}

void AnswersSection(Pages& p) {
    QStringList labels;
    for (int c = 1; c <= ConceptCount(); ++c) {
        labels << ConceptLabel(c);
    }
    p.StartPage();
    TableSection(p, QStringLiteral("Antworten"),
                 QStringLiteral("Die Antworten des Probanden: eine Zeile je Begriff, eine Spalte je Skala (Nummern "
                                "wie bei den Ladungen), 0 am linken und 100 am rechten Pol."),
                 MatrixBlocks(p, QStringLiteral("Antworten"), QStringLiteral("Begriffe"), labels, ScaleCount(),
                              [](int c, int s) { return QString::number(CaseData->Ratings[c][s]); }));
}

// The hints on the quality of the answers, as the answers table shows them, on a page of their own: a
// part for each kind of figure, with what it means; the times per concept in a table whose numbers
// share the width the concepts leave.
void QualitySection(Pages& p, const responce& record) {
    const QualityHints hints = DescribeDataQuality(record);
    p.StartPage();
    p.Heading(hints.title, p.ParagraphHeight(hints.intro));
    p.Paragraph(hints.intro);
    for (const QualityHints::Part& part : hints.parts) {
        p.SubHeading(part.heading, p.ParagraphHeight(part.text));
        p.Paragraph(part.text);
        if (!part.facts.empty()) {
            p.Facts(part.facts);
        }
        if (!part.table.empty()) {
            Table t;
            t.caption = part.heading;
            t.rows = part.table;
            const int labels = std::min(p.ColumnWidth(t, 0) + 8, p.Width() * 2 / 5);
            const std::size_t columns = static_cast<std::size_t>(t.rows.front().size());
            t.widths = {labels};
            t.numeric = {false};
            for (std::size_t k = 1; k < columns; ++k) {
                t.widths.push_back((p.Width() - labels) / static_cast<int>(columns - 1));
                t.numeric.push_back(true);
            }
            p.DrawTable(t);
        }
    }
}

void Compose(Pages& p, const ReportOptions& options) {
    Heading(p);
    FactorSection(p);
    CorrelationSection(p);
    FactorSpaceSection(p, options);
    ProfileSection(p);
    AnswersSection(p);
    StatisticsSection(p);
    QualitySection(p, *CaseData);
}

} // namespace

bool RenderCaseReport(const ReportOptions& options, QByteArray& pdfBytes, QString& error) {
    if (CaseData == nullptr) {
        error = QStringLiteral("Es gibt keinen Fall, über den berichtet werden könnte.");
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);

    const QString name = ToQ(CaseData->Name).trimmed();
    int pageCount = 0;
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(Dpi);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QStringLiteral("Semantisches Differential – Bericht") +
                     (name.isEmpty() ? QString() : QStringLiteral(": ") + name));
        pdf.setCreator(QStringLiteral("Korva"));

        const QString footer =
            QStringLiteral("Korva · %1 · Testdatum %2").arg(OrDash(CaseData->Name), OrDash(CaseData->TestDate));
        platform::Canvas canvas(&pdf);
        UseOutlineFonts(canvas);
        LineCache lines;
        {
            Pages measure(pdf, canvas, lines, false, 0, footer);
            Compose(measure, options);
            pageCount = measure.PageNumber();
        }
        if (!canvas.Begin()) {
            error = QStringLiteral("Der Bericht lässt sich nicht erstellen.");
            return false;
        }
        Pages pages(pdf, canvas, lines, true, pageCount, footer);
        Compose(pages, options);
        pages.Finish();
        canvas.Flush(); // ends the document
    }
    pdfBytes = std::move(bytes);
    return true;
}

bool WriteCaseReport(const QString& pdfPath, QString& error, const QStringList& inputs) {
    ReportOptions options;
    options.satLimit = FasUnit::SatLimit;
    QByteArray pdf;
    if (!RenderCaseReport(options, pdf, error)) {
        return false;
    }
    // A failed report leaves a file of that name as it was.
    QString reason;
    if (!io::WriteFileAtomically(pdfPath, pdf, reason, inputs)) {
        error = QStringLiteral("Der Bericht „%1“ lässt sich nicht schreiben: %2")
                    .arg(io::EscapeControls(QFileInfo(pdfPath).fileName()), reason);
        return false;
    }
    return true;
}

} // namespace korva
