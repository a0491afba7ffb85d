#include "platform/GridScrolling.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

#include <cstdlib>

namespace korva::platform {

namespace {

// Qt's own rule puts the last section at the far edge when the bar stands at its end; here the section
// at the bar's value starts the view there too, and the rest of the view stays empty.
bool StartAtBarValue(const QScrollBar* bar, QHeaderView* header) {
    if (bar->maximum() <= 0 || bar->value() != bar->maximum()) {
        return false;
    }
    const int before = header->offset();
    header->setOffsetToSectionPosition(bar->value());
    return header->offset() != before;
}

} // namespace

void KeepWholeCells(QTableView* view) {
    bool moved = false;
    if (view->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
        moved = StartAtBarValue(view->verticalScrollBar(), view->verticalHeader());
    }
    if (view->horizontalScrollMode() == QAbstractItemView::ScrollPerItem) {
        moved = StartAtBarValue(view->horizontalScrollBar(), view->horizontalHeader()) || moved;
    }
    if (moved) {
        view->viewport()->update();
    }
}

GridWheel::GridWheel(QAbstractScrollArea* grid) : QObject(grid), grid_(grid) {
    Watch(grid);
    Watch(grid->viewport());
    Watch(grid->horizontalScrollBar());
    Watch(grid->verticalScrollBar());
    if (auto* table = qobject_cast<QTableView*>(grid)) {
        Watch(table->horizontalHeader()->viewport());
        Watch(table->verticalHeader()->viewport());
        // The corner button, disabled as it is in most grids, swallows the wheel instead of passing it on.
        for (QAbstractButton* corner : table->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            Watch(corner);
        }
    }
}

void GridWheel::Watch(QWidget* part) {
    part->installEventFilter(this);
}

bool GridWheel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) {
        return QObject::eventFilter(watched, event);
    }
    // Handled here and never passed on: a wheel event handed back to a part of the grid would come
    // through here again.
    auto* wheel = static_cast<QWheelEvent*>(event);
    wheel->accept();
    const QPoint angle = wheel->angleDelta();
    const bool sidewaysWheel = std::abs(angle.x()) > std::abs(angle.y());
    const bool sideways =
        sidewaysWheel || (wheel->modifiers() & Qt::ShiftModifier) != 0 || watched == grid_->horizontalScrollBar();
    const int delta = sidewaysWheel ? angle.x() : angle.y();

    // One notch (120) moves as many rows or columns as the desktop's wheel setting says lines.
    int& pending = sideways ? pending_.rx() : pending_.ry();
    if ((pending < 0) != (delta < 0)) {
        pending = 0; // a turn the other way starts afresh
    }
    pending += delta * QApplication::wheelScrollLines();
    const int steps = pending / 120;
    pending -= steps * 120;
    if (steps != 0) {
        QScrollBar* bar = sideways ? grid_->horizontalScrollBar() : grid_->verticalScrollBar();
        // Turning the wheel away from oneself goes back to the top and to the left.
        bar->setValue(bar->value() - steps * bar->singleStep());
    }
    return true;
}

} // namespace korva::platform
