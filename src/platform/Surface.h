#pragma once
// A widget that shows an image which the program draws on from its event handlers. The picture stays
// on screen, survives being covered and can be read back by tests and by printing. A window uses one
// as its whole client area (its panels and grids are children on top of it), an image component uses
// one placed where the layout puts it.

#include "platform/Canvas.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace korva::platform {

class Surface : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Surface)
public:
    explicit Surface(QWidget* parent = nullptr);
    ~Surface() override;

    Canvas& canvas() { return canvas_; }
    // The picture as drawn so far (pending drawing is finished first).
    const QImage& image();
    QColor pixel(int x, int y);
    // Clears the whole picture to the colour.
    void Clear(const QColor& color = Qt::white);
    // Paints the picture to the screen at once, not at the next turn of the event loop.
    void ShowNow();
    // Sets the picture's size without waiting for a resize event (a new picture is cleared white;
    // what fits of the old one is kept).
    void SetImageSize(const QSize& size);

    // Mouse handlers: button, position in the surface's coordinates.
    std::function<void(Qt::MouseButton, QPoint)> onMouseDown;
    std::function<void(Qt::MouseButton, QPoint)> onMouseUp;
    std::function<void()> onResize;

    // From now on a touch on a touch screen reaches the mouse handlers as a press and a release of the
    // left button, where the first finger came down and where it left, whatever the platform would
    // make of touches otherwise.
    void TakeTouchAsMouse();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
    Canvas canvas_;
};

} // namespace korva::platform
