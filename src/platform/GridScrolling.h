#pragma once
// Scrolling of the program's grids by whole rows and columns, with the wheel over every part of a grid.
//
// Qt's tables, even when scrolled per item, put the last row at the bottom edge once a scroll bar
// reaches its end, which leaves part of a row at the top (under fixed rows: half a row); WholeCells
// keeps the first row and column shown whole at every position. The wheel reaches a table only over its
// cells; GridWheel takes it over the headers, fixed parts and scroll bars as well.

#include <QAbstractItemView>
#include <QObject>
#include <QPoint>

#include <utility>

class QAbstractScrollArea;
class QTableView;

namespace korva::platform {

// Starts the view at the rows and columns its scroll bars stand at, at the bars' ends too.
void KeepWholeCells(QTableView* view);

// A table view (QTableView, QTableWidget) that scrolls by whole rows and columns.
template <class View> class WholeCells : public View {
public:
    template <class... Args> explicit WholeCells(Args&&... args) : View(std::forward<Args>(args)...) {
        this->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        this->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    }

protected:
    void updateGeometries() override {
        View::updateGeometries();
        KeepWholeCells(this);
    }
    void scrollContentsBy(int dx, int dy) override {
        View::scrollContentsBy(dx, dy);
        KeepWholeCells(this);
    }
};

// The wheel over any watched part scrolls the grid: by whole rows, and sideways by whole columns with
// Shift held, with a sideways wheel or over the horizontal scroll bar. Watches the grid, its viewport
// and scroll bars, and a table's headers and corner; further parts (views laid over the grid) are added
// by Watch.
class GridWheel : public QObject {
    Q_DISABLE_COPY_MOVE(GridWheel)
public:
    explicit GridWheel(QAbstractScrollArea* grid);
    void Watch(QWidget* part);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* grid_;
    QPoint pending_; // wheel turns not yet worth a whole step, in eighths of a degree times lines
};

} // namespace korva::platform
