/*
 * Keeps one column of texts whose rows can be dragged, and reads and writes them in the order
 * shown. Qt gives a row two indexes: the logical one, under which its items are stored and which
 * dragging leaves alone, and the visual one, its place on screen. ItemAt and NumberText turn a
 * place into a logical index, and the text methods build on ItemAt, so callers deal in places
 * only. ResetRows makes both orders agree again.
 */
#include "setup/ListGrid.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace korva {

ListGrid::ListGrid(int rows, int rowHeight, QWidget* parent) : WholeCells<QTableWidget>(parent), rowHeight_(rowHeight) {
    new platform::GridWheel(this);
    setColumnCount(1);
    horizontalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);

    QFont font(QStringLiteral("Tahoma"), 10);
    font.setBold(true);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 128));
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    setPalette(pal);

    QHeaderView* numbers = verticalHeader();
    numbers->setFont(font);
    // Below the last row the grid is white, under the number column too.
    QPalette numberPal = pal;
    numberPal.setColor(QPalette::Window, palette().color(QPalette::Base));
    numbers->setPalette(numberPal);
    numbers->setFixedWidth(30);
    numbers->setMinimumSectionSize(4);
    numbers->setDefaultSectionSize(rowHeight_);
    numbers->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    numbers->setHighlightSections(false);
    AllowRowMoving(false);
    SetEditable(true);
    // Comes last because it fills column 0, which must exist by then, and gives each row the
    // height kept in rowHeight_.
    ResetRows(rows);
}

void ListGrid::AllowRowMoving(bool allow) {
    verticalHeader()->setSectionsMovable(allow);
    // Fixed stops only the user from dragging the heights; resizeSection in ResetRows still works.
    verticalHeader()->setSectionResizeMode(allow ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void ListGrid::SetEditable(bool editable) {
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                   QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
}

// The point counts towards the length: "9." has 2 characters and gets a zero, "10." has 3 and
// stays.
QString ListGrid::RowNumber(int n) {
    QString number = QString::number(n) + QLatin1Char('.');
    if (number.size() < 3) {
        number.prepend(QLatin1Char('0'));
    }
    return number;
}

void ListGrid::ResetRows(int rows) {
    QHeaderView* numbers = verticalHeader();
    // Undoes dragging over the old row count, before it changes. Going upwards, each move leaves
    // the earlier rows settled: the shown order 2, 0, 1 becomes 0, 2, 1 and then 0, 1, 2.
    for (int logical = 0; logical < rowCount(); ++logical) {
        numbers->moveSection(numbers->visualIndex(logical), logical);
    }
    clearContents();
    setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        numbers->resizeSection(row, rowHeight_);
        auto* number = new QTableWidgetItem(RowNumber(row + 1));
        number->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setVerticalHeaderItem(row, number);
        setItem(row, 0, new QTableWidgetItem(QString()));
    }
}

QTableWidgetItem* ListGrid::ItemAt(int row) const {
    return item(verticalHeader()->logicalIndex(row), 0);
}

QString ListGrid::Text(int row) const {
    const QTableWidgetItem* cell = ItemAt(row);
    return cell != nullptr ? cell->text() : QString();
}

void ListGrid::SetText(int row, const QString& text) {
    if (QTableWidgetItem* cell = ItemAt(row)) {
        cell->setText(text);
    } else {
        setItem(verticalHeader()->logicalIndex(row), 0, new QTableWidgetItem(text));
    }
}

QStringList ListGrid::Texts() const {
    QStringList texts;
    for (int row = 0; row < rowCount(); ++row) {
        texts << Text(row);
    }
    return texts;
}

QStringList ListGrid::FilledTexts() const {
    QStringList texts;
    for (int row = 0; row < rowCount(); ++row) {
        if (!Text(row).isEmpty()) {
            texts << Text(row);
        }
    }
    return texts;
}

// For the rows "A", "", "B" this gives only "A", while FilledTexts gives "A" and "B", and Texts
// all three.
QStringList ListGrid::Entries() const {
    QStringList texts;
    for (int row = 0; row < rowCount() && !Text(row).isEmpty(); ++row) {
        texts << Text(row);
    }
    return texts;
}

void ListGrid::SetTexts(const QStringList& texts) {
    // Runs over the rows, not the texts, so a short list blanks the rest and surplus texts are
    // ignored.
    for (int row = 0; row < rowCount(); ++row) {
        SetText(row, row < texts.size() ? texts[row] : QString());
    }
}

QString ListGrid::NumberText(int row) const {
    const QTableWidgetItem* number = verticalHeaderItem(verticalHeader()->logicalIndex(row));
    return number != nullptr ? number->text() : QString();
}

// With a cell editor open or editing switched off, Delete takes the base class's path like other
// keys, so a read-only list cannot be emptied.
void ListGrid::keyPressEvent(QKeyEvent* event) {
    // Delete empties the selected cells, the quick way to end a list early or clear it.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState &&
        editTriggers() != QAbstractItemView::NoEditTriggers) {
        for (QTableWidgetItem* cell : selectedItems()) {
            cell->setText(QString());
        }
        event->accept();
        return;
    }
    WholeCells<QTableWidget>::keyPressEvent(event);
}

} // namespace korva
