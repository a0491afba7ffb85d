#pragma once
// A grid of text cells addressed as (column, row) whose first rows and columns are fixed: drawn in the
// fixed colour and kept in place while the rest scrolls cell by cell. Qt's headers hold one row and one
// column only, so the fixed cells are ordinary cells of the model, hidden in the grid itself and shown
// by three small views (top rows, left columns, corner) that sit where the headers would be and follow
// the grid's scrolling. The headers stay, empty, to reserve that room. The grid scrolls by whole rows
// and columns, and the wheel scrolls it over the fixed cells too. A text cut by its cell shows whole
// as the cell's tooltip.

#include "platform/GridScrolling.h"

#include <QColor>
#include <QTableWidget>

class QTableView;

namespace korva {

class StringGrid : public platform::WholeCells<QTableWidget> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StringGrid)
public:
    explicit StringGrid(QWidget* parent = nullptr);

    void SetFixed(int rows, int cols);
    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }
    void SetFixedColor(const QColor& c);

    // Every column gets this width, and so do columns added later.
    void SetDefaultColWidth(int width);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetColWidth(int col, int width);
    int ColWidth(int col) const;
    void SetDefaultRowHeight(int height);
    int RowHeight(int row) const;
    // Cell texts inside the new size are kept.
    void SetColCount(int cols);
    void SetRowCount(int rows);

    void SetCell(int col, int row, const QString& text);
    QString Cell(int col, int row) const;
    // The cell's whole text when its column is too narrow to show it, otherwise empty.
    QString CutText(int col, int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    QTableView* MakeOverlay();
    void StyleCell(QTableWidgetItem* item, int col, int row) const;
    void Restyle();
    void ApplyFixed();
    void PlaceOverlays();

    int fixedRows_ = 0;
    int fixedCols_ = 0;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    QColor fixedColor_ = QColor(240, 240, 240);
    QTableView* top_ = nullptr;    // fixed rows, follow horizontal scrolling
    QTableView* left_ = nullptr;   // fixed columns, follow vertical scrolling
    QTableView* corner_ = nullptr; // fixed rows and columns, never scroll; holds the true sizes
};

} // namespace korva
