/*
 * Keeps one table model on screen through four views: the grid itself and three overlays laid over
 * its header area. The setters change sizes, counts or colours, then go through Restyle, which
 * gives cells their flags and background, and ApplyFixed, which hides sections and sizes the empty
 * headers. ApplyFixed ends in updateGeometries, which lets Qt lay out the headers and then places
 * the overlays on them. The views share model and delegate but not section sizes, so a width or
 * height has to be set in each of them.
 */
#include "views/StringGrid.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

namespace korva {

namespace {

// Where a cell's text goes: two pixels in from the cell's left edge, as in a plain string grid; the
// style's wider padding would cut short headings such as "1. E-Wert" in a 55-pixel column.
QRect TextRect(const QRect& cell) {
    // A 55-pixel column leaves 52 pixels for text: two off the left, one off the right.
    return cell.adjusted(2, 0, -1, 0);
}

// Measures against the same rectangle that paint elides to, so the tooltip appears for the texts
// that end in an ellipsis.
bool TextIsCut(const QFontMetrics& fm, const QString& text, const QRect& cell) {
    return fm.horizontalAdvance(text) > TextRect(cell).width();
}

class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A text cut by its cell (a long scale name) shows whole as the cell's tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip) {
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        if (TextIsCut(option.fontMetrics, text, option.rect)) {
            QToolTip::showText(event->globalPos(), text, view, option.rect);
        } else {
            // Takes away a tooltip still showing from a neighbouring cell.
            QToolTip::hideText();
        }
        return true;
    }
    // Draws the whole cell without the base class, so anything else a cell should show, such as an
    // icon or a focus frame, has to be added here. The selection colour wins over the cell's own
    // background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool selected = (opt.state & QStyle::State_Selected) != 0;
        painter->save();
        if (selected) {
            painter->fillRect(opt.rect, opt.palette.brush(QPalette::Highlight));
        } else if (opt.backgroundBrush.style() != Qt::NoBrush) {
            painter->fillRect(opt.rect, opt.backgroundBrush);
        }
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect textRect = TextRect(opt.rect);
        painter->setClipRect(opt.rect);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }
};

// A header that shows nothing and claims exactly the room of the fixed rows or columns, so that the
// grid's own cells start beside them; the fixed cells' view covers it.
class SpacerHeader : public QHeaderView {
public:
    SpacerHeader(Qt::Orientation o, QWidget* parent) : QHeaderView(o, parent) {
        setSectionsClickable(false);
        setSectionResizeMode(QHeaderView::Fixed);
        // Lets sections be as narrow as the caller asks; a larger minimum would widen them here
        // and put the grid out of step with the overlays.
        setMinimumSectionSize(1);
    }
    // An extent of 0 hides the header, and PlaceOverlays takes a hidden header to mean that there
    // are no fixed rows or columns on that side.
    void SetExtent(int extent) {
        extent_ = extent;
        setVisible(extent > 0);
        updateGeometry();
    }
    // The table view reads this hint when it lays out its headers, and so reserves the room beside
    // its cells.
    QSize sizeHint() const override { return orientation() == Qt::Horizontal ? QSize(0, extent_) : QSize(extent_, 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int extent_ = 0;
};

} // namespace

StringGrid::StringGrid(QWidget* parent) : WholeCells<QTableWidget>(parent) {
    setHorizontalHeader(new SpacerHeader(Qt::Horizontal, this));
    setVerticalHeader(new SpacerHeader(Qt::Vertical, this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setWordWrap(false);
    // Must come before MakeOverlay, which hands this delegate on to the overlays.
    setItemDelegate(new CellDelegate(this));

    top_ = MakeOverlay();
    left_ = MakeOverlay();
    corner_ = MakeOverlay();
    // The wheel over a fixed part scrolls the grid, which moves the fixed views with it.
    auto* wheel = new platform::GridWheel(this);
    for (QTableView* v : {top_, left_, corner_}) {
        wheel->Watch(v->viewport());
    }
    // A scroll bar clamps what it is given: with the grid at 7 and a top view whose range still
    // ends at 3, the top view stops at 3 until the range handler below sets it to 7.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, top_->horizontalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(), &QScrollBar::setValue);
    // A fixed view computes its range later than the grid; it takes the grid's position once it can.
    connect(top_->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { top_->horizontalScrollBar()->setValue(horizontalScrollBar()->value()); });
    connect(left_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { left_->verticalScrollBar()->setValue(verticalScrollBar()->value()); });
    PlaceOverlays();
}

QTableView* StringGrid::MakeOverlay() {
    // Scrolled as the grid is, so that the fixed cells stay beside the grid's own.
    auto* v = new platform::WholeCells<QTableView>(this);
    v->setModel(model());
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    // The same minimum as in the grid's own headers, so that equal widths stay equal in the views.
    v->horizontalHeader()->setMinimumSectionSize(1);
    v->verticalHeader()->setMinimumSectionSize(1);
    v->setFrameShape(QFrame::NoFrame);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click on a fixed cell leaves the keyboard focus where it was.
    v->setFocusPolicy(Qt::NoFocus);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setWordWrap(false);
    v->setItemDelegate(itemDelegate());
    v->hide();
    return v;
}

// Negative counts become 0. Counts beyond the grid's size are kept as given and take effect if
// rows or columns are added later.
void StringGrid::SetFixed(int rows, int cols) {
    fixedRows_ = std::max(0, rows);
    fixedCols_ = std::max(0, cols);
    Restyle();
    ApplyFixed();
}

void StringGrid::SetFixedColor(const QColor& c) {
    fixedColor_ = c;
    Restyle();
}

// Also overwrites widths that were set for single columns.
void StringGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = width;
    for (int c = 0; c < columnCount(); ++c) {
        SetColWidth(c, width);
    }
}

void StringGrid::SetColWidth(int col, int width) {
    // A hidden column keeps the width for when it is shown again.
    setColumnWidth(col, width);
    for (QTableView* v : {top_, left_, corner_}) {
        v->setColumnWidth(col, width);
    }
    // The width of a fixed column is part of the room the vertical header reserves.
    ApplyFixed();
}

// Asks the corner view because it hides nothing; the grid itself would report 0 for a hidden fixed
// column.
int StringGrid::ColWidth(int col) const {
    return corner_->columnWidth(col);
}

void StringGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = height;
    for (int r = 0; r < rowCount(); ++r) {
        setRowHeight(r, height);
        for (QTableView* v : {top_, left_, corner_}) {
            v->setRowHeight(r, height);
        }
    }
    ApplyFixed();
}

int StringGrid::RowHeight(int row) const {
    return corner_->rowHeight(row);
}

void StringGrid::SetColCount(int cols) {
    const int before = columnCount();
    setColumnCount(cols);
    // Runs only when the grid grows; existing columns keep their widths.
    for (int c = before; c < cols; ++c) {
        SetColWidth(c, defaultColWidth_);
    }
    Restyle();
    ApplyFixed();
}

void StringGrid::SetRowCount(int rows) {
    const int before = rowCount();
    setRowCount(rows);
    for (int r = before; r < rows; ++r) {
        setRowHeight(r, defaultRowHeight_);
        for (QTableView* v : {top_, left_, corner_}) {
            v->setRowHeight(r, defaultRowHeight_);
        }
    }
    Restyle();
    ApplyFixed();
}

// A position outside the grid is ignored.
void StringGrid::SetCell(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) {
        return;
    }
    QTableWidgetItem* it = item(row, col);
    if (it == nullptr) {
        it = new QTableWidgetItem();
        // Styled before it joins the table, so that the styling sends no change signals.
        StyleCell(it, col, row);
        setItem(row, col, it);
    }
    it->setText(text);
}

QString StringGrid::Cell(int col, int row) const {
    const QTableWidgetItem* it = item(row, col);
    return it == nullptr ? QString() : it->text();
}

// At the default width of 64 the text has 61 pixels: one of 62 is returned, one of 61 gives an
// empty string.
QString StringGrid::CutText(int col, int row) const {
    const QString text = Cell(col, row);
    const QRect cell(0, 0, ColWidth(col), RowHeight(row));
    return TextIsCut(QFontMetrics(font()), text, cell) ? text : QString();
}

void StringGrid::StyleCell(QTableWidgetItem* item, int col, int row) const {
    if (row < fixedRows_ || col < fixedCols_) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(fixedColor_);
    } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        // Clears the colour of a cell that was fixed before, for instance row 1 when the fixed
        // rows go from 2 to 1.
        item->setData(Qt::BackgroundRole, QVariant());
    }
}

// Rewrites flags and background of existing items as well, so a background set elsewhere on a
// scrolling cell is lost; texts stay.
void StringGrid::Restyle() {
    // Every cell gets an item, so that empty fixed cells are coloured too.
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* it = item(r, c);
            if (it == nullptr) {
                it = new QTableWidgetItem();
                StyleCell(it, c, r);
                setItem(r, c, it);
            } else {
                StyleCell(it, c, r);
            }
        }
    }
}

void StringGrid::ApplyFixed() {
    // The grid shows only the scrolling cells; the top view only the fixed rows' scrolling part, the
    // left view only the fixed columns' scrolling part.
    for (int r = 0; r < rowCount(); ++r) {
        const bool fixed = r < fixedRows_;
        // With one fixed row and two fixed columns, the grid hides row 0 and columns 0 and 1, the
        // left view only row 0, the top view only columns 0 and 1. The overlays' sizes cut off the
        // rest.
        setRowHidden(r, fixed);
        left_->setRowHidden(r, fixed);
    }
    for (int c = 0; c < columnCount(); ++c) {
        const bool fixed = c < fixedCols_;
        setColumnHidden(c, fixed);
        top_->setColumnHidden(c, fixed);
    }
    int fixedHeight = 0;
    // Two fixed rows of 24 pixels give 48. The limit matters when more rows are fixed than exist.
    for (int r = 0; r < std::min(fixedRows_, rowCount()); ++r) {
        fixedHeight += RowHeight(r);
    }
    int fixedWidth = 0;
    for (int c = 0; c < std::min(fixedCols_, columnCount()); ++c) {
        fixedWidth += ColWidth(c);
    }
    // The cast relies on the headers installed in the constructor; a header of another type must
    // not replace them.
    static_cast<SpacerHeader*>(horizontalHeader())->SetExtent(fixedHeight);
    static_cast<SpacerHeader*>(verticalHeader())->SetExtent(fixedWidth);
    updateGeometries();
}

void StringGrid::PlaceOverlays() {
    if (top_ == nullptr || left_ == nullptr || corner_ == nullptr) {
        return; // still being built
    }
    const QRect cr = contentsRect();
    // Asks for isHidden and not isVisible, which would be false as long as the window itself is
    // not shown.
    const bool rows = !horizontalHeader()->isHidden();
    const bool cols = !verticalHeader()->isHidden();
    const int fixedHeight = rows ? horizontalHeader()->height() : 0;
    const int fixedWidth = cols ? verticalHeader()->width() : 0;
    top_->setGeometry(horizontalHeader()->geometry());
    left_->setGeometry(verticalHeader()->geometry());
    corner_->setGeometry(cr.x(), cr.y(), fixedWidth, fixedHeight);
    top_->setVisible(rows);
    left_->setVisible(cols);
    corner_->setVisible(rows && cols);
    top_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    left_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    // The overlays have to lie above the headers they cover.
    top_->raise();
    left_->raise();
    corner_->raise();
}

void StringGrid::resizeEvent(QResizeEvent* event) {
    WholeCells<QTableWidget>::resizeEvent(event);
    PlaceOverlays();
}

void StringGrid::updateGeometries() {
    // The base class goes first because it sets the header geometry that PlaceOverlays copies.
    WholeCells<QTableWidget>::updateGeometries();
    PlaceOverlays();
}

} // namespace korva
