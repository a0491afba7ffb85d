#pragma once
// Turning the mouse wheel over a grid as a person does, over each of its parts, and the check that a
// grid scrolled to its end starts with a whole row and column.

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace korva::test {

// One notch down (negative: up) at a point of `grid`. As with the window system's events, the widget
// under the pointer gets it first and its parents get it as far as none takes it.
inline void TurnWheel(QWidget* grid, QPoint at, int notchesDown, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* window = grid->window();
    const QPoint inWindow = grid->mapTo(window, at);
    QWidget* target = window->childAt(inWindow);
    if (target == nullptr) {
        target = window;
    }
    QWheelEvent wheel(target->mapFrom(window, inWindow), window->mapToGlobal(inWindow), QPoint(),
                      QPoint(0, -120 * notchesDown), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(target, &wheel);
}

// The parts of a table on screen, each by a point inside it in the table's coordinates: the cells,
// the fixed row and column (headers, or the views laid over them), their corner and the scroll bars.
inline std::vector<std::pair<const char*, QPoint>> TableParts(QTableView* t) {
    std::vector<std::pair<const char*, QPoint>> parts{{"cells", t->viewport()->geometry().center()}};
    const QHeaderView* top = t->horizontalHeader();
    const QHeaderView* left = t->verticalHeader();
    if (top->isVisible()) {
        parts.emplace_back("fixed row", top->geometry().center());
    }
    if (left->isVisible()) {
        parts.emplace_back("fixed column", left->geometry().center());
    }
    if (top->isVisible() && left->isVisible()) {
        parts.emplace_back("corner", QPoint(left->geometry().left() + 2, top->geometry().top() + 2));
    }
    for (const QScrollBar* bar : {t->verticalScrollBar(), t->horizontalScrollBar()}) {
        if (bar->isVisible()) {
            parts.emplace_back(bar == t->verticalScrollBar() ? "vertical scroll bar" : "horizontal scroll bar",
                               bar->mapTo(t, bar->rect().center()));
        }
    }
    return parts;
}

// Over every part, one notch of the wheel moves the grid by the wheel's lines, down or, with Shift or
// over the horizontal scroll bar, to the right; a notch back returns it.
inline void ExpectWheelScrollsOverEveryPart(QTableView* t) {
    QScrollBar* down = t->verticalScrollBar();
    QScrollBar* across = t->horizontalScrollBar();
    ASSERT_GT(down->maximum(), 0) << "the grid needs rows to scroll";
    const int lines = QApplication::wheelScrollLines();
    for (const auto& [name, at] : TableParts(t)) {
        SCOPED_TRACE(name);
        for (const bool shift : {false, true}) {
            SCOPED_TRACE(shift ? "with Shift" : "without Shift");
            const bool sideways = shift || QByteArray(name) == "horizontal scroll bar";
            QScrollBar* moved = sideways ? across : down;
            QScrollBar* kept = sideways ? down : across;
            down->setValue(0);
            across->setValue(0);
            TurnWheel(t, at, 1, shift ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_EQ(moved->value(), std::min(lines, moved->maximum()));
            EXPECT_EQ(kept->value(), 0);
            TurnWheel(t, at, -1, shift ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_EQ(moved->value(), 0);
        }
    }
}

// Scrolled to its end, the grid starts with a whole row right below the fixed row and a whole column
// right beside the fixed column.
inline void ExpectWholeCellsAtTheEnd(QTableView* t) {
    t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
    t->horizontalScrollBar()->setValue(t->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    const int row = t->rowAt(0);
    const int col = t->columnAt(0);
    ASSERT_GE(row, 0);
    ASSERT_GE(col, 0);
    EXPECT_EQ(t->rowViewportPosition(row), 0);
    EXPECT_EQ(t->columnViewportPosition(col), 0);
    // The last row and column are shown whole where the grid scrolls that way.
    const int lastRow = t->model()->rowCount() - 1;
    const int lastCol = t->model()->columnCount() - 1;
    if (t->verticalScrollBar()->maximum() > 0) {
        EXPECT_LE(t->rowViewportPosition(lastRow) + t->rowHeight(lastRow), t->viewport()->height());
    }
    if (t->horizontalScrollBar()->maximum() > 0) {
        EXPECT_LE(t->columnViewportPosition(lastCol) + t->columnWidth(lastCol), t->viewport()->width());
    }
}

} // namespace korva::test
