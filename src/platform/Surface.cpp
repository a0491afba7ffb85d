/*
 * A widget that keeps its picture in image_, which canvas_ draws on and paintEvent copies to the
 * screen. The canvas is flushed before the image is read, filled, replaced or shown, so that its
 * drawing is included. Resizing replaces the image and then calls onResize. Mouse presses and
 * releases, and touches if switched on, go to onMouseDown and onMouseUp.
 */
#include "platform/Surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>

namespace korva::platform {

Surface::Surface(QWidget* parent) : QWidget(parent), canvas_(nullptr, this) {
    // Painting copies the image over the exposed rectangle, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetImageSize(QSize(1, 1));
}

Surface::~Surface() {
    canvas_.Flush();
}

const QImage& Surface::image() {
    canvas_.Flush();
    return image_;
}

QColor Surface::pixel(int x, int y) {
    const QImage& img = image();
    if (!img.valid(x, y)) {
        return {};
    }
    return img.pixelColor(x, y);
}

void Surface::Clear(const QColor& color) {
    canvas_.Flush();
    image_.fill(color);
    update();
}

void Surface::ShowNow() {
    canvas_.Flush();
    // Paints before returning, where update() would wait for the event loop.
    repaint();
}

void Surface::SetImageSize(const QSize& size) {
    // A width or height of 0 becomes 1, since an empty QImage is null and cannot be painted on.
    const QSize wanted = size.expandedTo(QSize(1, 1));
    if (image_.size() == wanted) {
        return;
    }
    canvas_.Flush();
    QImage next(wanted, QImage::Format_RGB32);
    next.fill(Qt::white);
    if (!image_.isNull()) {
        QPainter p(&next);
        // Going from 300x200 to 400x150 keeps the upper 150 rows, loses the lower 50 and leaves
        // 100 new columns white at the right.
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
    canvas_.SetDevice(&image_);
}

void Surface::paintEvent(QPaintEvent* event) {
    canvas_.Flush();
    QPainter p(this);
    p.drawImage(event->rect(), image_, event->rect());
}

void Surface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SetImageSize(size());
    if (onResize) {
        // Called once the image has its new size, so the handler can redraw at once.
        onResize();
    }
}

void Surface::TakeTouchAsMouse() {
    setAttribute(Qt::WA_AcceptTouchEvents);
}

bool Surface::event(QEvent* event) {
    const QEvent::Type type = event->type();
    const bool touch = type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd ||
                       type == QEvent::TouchCancel;
    if (!touch || !testAttribute(Qt::WA_AcceptTouchEvents)) {
        return QWidget::event(event);
    }
    // Accepted, the touch makes no mouse events of its own: a tap counts once.
    event->accept();
    const auto* t = static_cast<QTouchEvent*>(event);
    if (t->points().isEmpty()) {
        return true;
    }
    // Only the first finger counts. Updates and cancellations are consumed without a callback.
    const QPoint pos = t->points().constFirst().position().toPoint();
    if (type == QEvent::TouchBegin && onMouseDown) {
        onMouseDown(Qt::LeftButton, pos);
    } else if (type == QEvent::TouchEnd && onMouseUp) {
        onMouseUp(Qt::LeftButton, pos);
    }
    return true;
}

void Surface::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown) {
        onMouseDown(event->button(), event->position().toPoint());
    }
    event->accept();
}

void Surface::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouseUp) {
        onMouseUp(event->button(), event->position().toPoint());
    }
    event->accept();
}

} // namespace korva::platform
