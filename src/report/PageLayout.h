#pragma once
// The page layout of the reports: pages of A4 measured in the windows' own pixels, laid out from top to
// bottom with a title, headings kept with what follows, paragraphs, label and value pairs, tables that
// continue on further pages under their repeated header, and the windows' charts placed and scaled to
// fit. The sections of a report (report/CaseReport.h) are written with these.

#include "io/WriteError.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPdfWriter;

namespace korva::platform {
class Canvas;
}

namespace korva::report {

// The pages are measured in the windows' own pixels: at 96 pixels to the inch the charts come out at
// the size they have on the screen, and their fixed pixel distances (label spacing, point circles)
// keep their proportions to the text.
inline constexpr int Dpi = 96;
inline constexpr int MarginX = 60;
inline constexpr int MarginTop = 56;
inline constexpr int MarginBottom = 76;

inline const QString TextFont = QStringLiteral("Tahoma");
inline constexpr int TitlePt = 16;
inline constexpr int HeadingPt = 12;
inline constexpr int BodyPt = 9;
inline constexpr int TablePt = 8;
inline constexpr int FooterPt = 7;
inline constexpr int CellPadX = 4;
inline constexpr int CellPadY = 2;

inline const QColor HeaderFill(226, 231, 238);
inline const QColor RowRule(214, 214, 214);
inline const QColor HeaderRule(120, 120, 120);
inline const QColor FooterColor(90, 90, 90);

// The windows' bitmap fonts have no outlines to put into a PDF; their outline neighbour stands in.
void UseOutlineFonts(platform::Canvas& cv);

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
std::vector<std::pair<int, int>> Blocks(int count, int perBlock);

// A participant's text for the pages (trimmed), or a dash where there is none.
QString OrDash(const std::string& text);

// The lines of every text wrapped so far: the drawing run takes them from the measuring run, which
// matters for long texts.
class LineCache {
public:
    const QStringList& Lines(const QString& text, const QFont& font, const QFontMetrics& fm, int width);

private:
    QHash<QString, QStringList> lines_;
};

// Lays out a report from top to bottom. The first run only measures and counts the pages, the second
// draws them with "Seite n von N" in the footers; both take the same decisions.
class Pages {
public:
    // `paint` false: the measuring run, which draws nothing. `pageCount` is what the measuring run
    // counted; `footer` stands at the foot of every page beside its number.
    Pages(QPdfWriter& pdf, platform::Canvas& canvas, LineCache& lines, bool paint, int pageCount, QString footer);

    int Left() const { return MarginX; }
    int Width() const { return width_ - 2 * MarginX; }
    int Bottom() const { return height_ - MarginBottom; }
    int Room() const { return Bottom() - y; }
    int PageNumber() const { return page_; }

    void NewPage();
    bool AtTop() const { return y == MarginTop; }
    void StartPage();
    // Starts a new page unless `height` fits on this one.
    void Keep(int height);
    void Finish() { Footer(); }

    static QFont Font(int pt, bool bold);
    QFontMetrics Metrics(int pt, bool bold = false) const;

    // `text` broken into lines of at most `width` pixels.
    const QStringList& Wrap(const QString& text, int pt, bool bold, int width) const;

    void Text(int x, int top, const QString& text, int pt, bool bold = false, const QColor& color = Qt::black);
    void Fill(int left, int top, int right, int bottom, const QColor& color);

    void Title(const QString& text);

    // A section heading, kept on one page with the first `keepWithNext` pixels of what follows.
    void Heading(const QString& text, int keepWithNext);
    // A heading within a section, kept on one page with the first `keepWithNext` pixels of what follows.
    void SubHeading(const QString& text, int keepWithNext);

    int ParagraphHeight(const QString& text, int pt = BodyPt) const;

    void Paragraph(const QString& text, int pt = BodyPt, const QColor& color = Qt::black);

    // Label and value pairs, one a line, the values in a column of their own.
    void Facts(const std::vector<std::pair<QString, QString>>& facts);

    // The lines of each cell of a row.
    std::vector<QStringList> RowCells(const Table& t, const QStringList& row, bool header) const;
    static int LineCount(const std::vector<QStringList>& cells);
    int RowHeight(const Table& t, const QStringList& row, bool header) const;

    // The width a column needs for its widest cell, headings in bold.
    int ColumnWidth(const Table& t, std::size_t column) const;

    int HeaderHeight(const Table& t) const;

    int CaptionHeight() const { return Metrics(BodyPt, true).height() + 4; }

    // What of a table has to fit where it starts: its header and first rows (the table then goes on
    // on the next page), or all of it when it is that short.
    int TableKeep(const Table& t) const;

    // A table starts where it is when its first rows fit there; the rest follows on further pages, under
    // the caption with "(Fortsetzung)" and the repeated header. A row taller than a page is split
    // between its lines.
    void DrawTable(const Table& t);

    // Where a window's drawing (in its own pixel coordinates) puts anything, text included, as far as
    // it lies inside `limit` (unless that is null).
    static QRectF Extent(const std::function<void(platform::Canvas&)>& draw, const QRectF& limit = {});

    // Places a window's drawing in the box: centred across the box at its top, at its own size, or
    // scaled down when its whole extent, labels included, would not fit. Whatever lies outside `limit`
    // (in the drawing's coordinates; everything when null), such as the end of a label a thousand
    // characters long, is cut off instead. Returns the height it takes.
    int Figure(const std::function<void(platform::Canvas&)>& draw, const QRect& box, const QRectF& limit = {});

    // The metrics of a font the windows draw with, as on these pages.
    QFontMetrics WindowMetrics(const QString& family, int pt) const;

    int y = MarginTop;

private:
    void DrawHeader(const Table& t);

    static int TotalWidth(const Table& t);

    // The table goes on on the next page.
    void ContinueTable(const Table& t);

    // The cells' lines first..first + count - 1, as a row `count` lines high.
    void DrawLines(const Table& t, const std::vector<QStringList>& cells, bool header, int first, int count);

    // A body row, in parts on as many pages as it needs.
    void DrawBodyRow(const Table& t, const QStringList& row);

    void Footer();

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

// A table of numbers under a column of labels: the labels as wide as they need (wrapped beyond
// `maxLabelWidth`), every number column as wide as the widest number or heading.
void SizeColumns(const Pages& p, Table& t, int maxLabelWidth, int minNumberWidth = 0);

// A matrix in column blocks that fit across the page, each block under its caption when there are
// several. `cell(row, column)` gives the numbers; rows and columns are 1-based.
std::vector<Table> MatrixBlocks(const Pages& p, const QString& caption, const QString& corner,
                                const QStringList& rowLabels, int columnCount,
                                const std::function<QString(int, int)>& cell);

// A section of a heading, a paragraph and tables; the heading stays with the start of the first table.
void TableSection(Pages& p, const QString& heading, const QString& text, const std::vector<Table>& tables);

// A report as the bytes of an A4 PDF: `compose` lays it out twice, once to count the pages and once to
// draw them, with `footer` and the page numbers at the foot of every page. Why the PDF cannot be made, if
// it cannot: an error without a file, which the caller names.
std::optional<io::WriteError> RenderReport(const QString& title, const QString& footer,
                                           const std::function<void(Pages&)>& compose, QByteArray& pdf);
// Writes a rendered report to a file: replaced only once the whole report is written, and never when it
// is one of `inputs` (the files it was made from); a new file is its owner's alone, like the cases.
std::optional<io::WriteError> WriteReportFile(const QByteArray& pdf, const QString& path, const QStringList& inputs);

} // namespace korva::report
