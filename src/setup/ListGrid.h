#pragma once
// A string grid for one list of the new-case form: a fixed, grey column of row numbers ("01." ...) and
// one editable column of texts.
//
// The number column is the grid's vertical header, so a row can be dragged by its number cell to
// another place (where allowed) and its number travels with it; the list is read in the order shown.
// Rows are addressed by their place on screen, 0-based. The list scrolls by whole rows, with the wheel
// over the numbers too.

#include "platform/GridScrolling.h"

#include <QStringList>
#include <QTableWidget>

namespace korva {

class ListGrid : public platform::WholeCells<QTableWidget> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListGrid)
public:
    ListGrid(int rows, int rowHeight, QWidget* parent = nullptr);

    // Lets the examiner drag rows by their number cells and change row heights there.
    void AllowRowMoving(bool allow);
    // Editing of the texts on or off.
    void SetEditable(bool editable);

    // The given number of rows, each at its own place again with its default height, numbered
    // "01." to "NN." from the top; every text empty.
    void ResetRows(int rows);
    // Text of the row at place `row` on screen.
    QString Text(int row) const;
    void SetText(int row, const QString& text);
    // All texts from the top, empty ones included.
    QStringList Texts() const;
    // The texts that are not empty, from the top.
    QStringList FilledTexts() const;
    // The entries of the list as a case takes them: the rows from the top down to the first empty one.
    QStringList Entries() const;
    // Empties every row and puts `texts` into the rows from the top (as many as there are rows).
    void SetTexts(const QStringList& texts);
    // Number cell of the row at place `row` on screen.
    QString NumberText(int row) const;

    // The row's number as shown: "01." to "09.", then "10." and on.
    static QString RowNumber(int n);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTableWidgetItem* ItemAt(int row) const;

    int rowHeight_ = 20;
};

} // namespace korva
