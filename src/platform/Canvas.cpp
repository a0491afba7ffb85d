#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace korva::platform {

Canvas::Canvas(QPaintDevice* device, QWidget* notify) : device_(device), notify_(notify) {}

Canvas::~Canvas() {
    // Ending a PDF writes its pages, which can run out of memory; a destructor that threw would end
    // the program, most likely while an earlier failure is already being reported. The painter is
    // then left as it is rather than ended a second time.
    try {
        Flush();
    } catch (...) {
        (void)painter_.release();
    }
}

void Canvas::SetDevice(QPaintDevice* device) {
    Flush();
    device_ = device;
}

void Canvas::Flush() {
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

void Canvas::SetTransform(const QTransform& transform) {
    transform_ = transform;
    if (painter_) {
        painter_->setTransform(transform_);
    }
}

void Canvas::SetClipRect(const QRectF& rect) {
    clip_ = rect;
    clipTransform_ = transform_;
    if (painter_) {
        ApplyClip(*painter_);
    }
}

void Canvas::ApplyClip(QPainter& p) const {
    if (clip_.isNull()) {
        p.setClipping(false);
        return;
    }
    // The painter keeps a clip where the transform at the time put it.
    const QTransform current = p.transform();
    p.setTransform(clipTransform_);
    p.setClipRect(clip_);
    p.setTransform(current);
}

bool Canvas::Begin() {
    if (painter_) {
        return painter_->isActive();
    }
    if (!Painter().isActive()) {
        painter_.reset();
        return false;
    }
    return true;
}

QPainter& Canvas::Painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (device_ == nullptr || !painter_->begin(device_)) {
            // Drawing on nothing is a programming error, but it must not bring the program down.
            qWarning("Canvas: no device to draw on");
        }
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setTransform(transform_);
        ApplyClip(*painter_);
    }
    return *painter_;
}

void Canvas::Changed() {
    if (notify_ != nullptr) {
        notify_->update();
    }
}

void Canvas::SetFont(const QString& name, int pointSize, const QColor& color, int style) {
    fontName_ = name;
    fontSize_ = pointSize;
    fontColor_ = color;
    fontStyle_ = style;
}

void Canvas::SetFontSize(int pointSize) {
    fontSize_ = pointSize;
}

void Canvas::SubstituteFont(const QString& family, const QString& replacement, int pointSize) {
    substitutes_.insert(family, {replacement, pointSize});
}

QFont Canvas::Font() const {
    const auto substitute = substitutes_.constFind(fontName_);
    const bool substituted = substitute != substitutes_.constEnd();
    QFont f(substituted ? substitute->family : fontName_);
    const int size = substituted && substitute->pointSize > 0 ? substitute->pointSize : fontSize_;
    f.setPointSize(size > 0 ? size : 1);
    f.setBold((fontStyle_ & StyleBold) != 0);
    f.setItalic((fontStyle_ & StyleItalic) != 0);
    f.setUnderline((fontStyle_ & StyleUnderline) != 0);
    f.setStrikeOut((fontStyle_ & StyleStrikeOut) != 0);
    return f;
}

void Canvas::ApplyPen(QPainter& p) const {
    // Width 1 is the cosmetic one-pixel pen; a flat cap leaves out a line's end point.
    QPen pen(penColor_, penWidth_ <= 1 ? 0 : penWidth_);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (penStyle_ == PenStyle::Dot) {
        pen.setDashPattern({1.0, 1.0});
    }
    p.setPen(pen);
}

void Canvas::ApplyBrush(QPainter& p) const {
    if (brushClear_) {
        p.setBrush(Qt::NoBrush);
    } else {
        p.setBrush(QBrush(brushColor_, Qt::SolidPattern));
    }
}

void Canvas::LineTo(int x, int y) {
    QPainter& p = Painter();
    const QPoint from = penPos_;
    const QPoint to(x, y);
    penPos_ = to;
    if (penWidth_ > 1) {
        // A wide pen's flat cap ends exactly at the end point in either direction.
        ApplyPen(p);
        p.drawLine(from, to);
        Changed();
        return;
    }
    if (from == to) {
        return;
    }
    // One-pixel lines leave out their end point whatever their direction: draw both ends inclusive up
    // to the pixel one step before the end (Qt's flat cap drops a pixel by direction, not by order).
    QPen pen(penColor_, 0);
    pen.setCapStyle(Qt::SquareCap);
    if (penStyle_ == PenStyle::Dot) {
        pen.setDashPattern({1.0, 1.0});
    }
    p.setPen(pen);
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    const double steps = std::max(std::abs(dx), std::abs(dy));
    const QPointF last(to.x() - dx / steps, to.y() - dy / steps);
    if (steps == 1) {
        p.drawPoint(from);
    } else {
        p.drawLine(QPointF(from), last);
    }
    Changed();
}

// Qt's outline of QRect(x, y, w, h) covers x..x+w; ours covers left..right-1.
static QRect OutlineRect(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left - 1, bottom - top - 1);
}

void Canvas::Rectangle(int left, int top, int right, int bottom) {
    QPainter& p = Painter();
    ApplyPen(p);
    ApplyBrush(p);
    p.drawRect(OutlineRect(left, top, right, bottom));
    Changed();
}

void Canvas::RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) {
    QPainter& p = Painter();
    ApplyPen(p);
    ApplyBrush(p);
    p.drawRoundedRect(OutlineRect(left, top, right, bottom), cornerW / 2.0, cornerH / 2.0);
    Changed();
}

void Canvas::Ellipse(int left, int top, int right, int bottom) {
    QPainter& p = Painter();
    ApplyPen(p);
    ApplyBrush(p);
    p.drawEllipse(OutlineRect(left, top, right, bottom));
    Changed();
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
    if (brushClear_) {
        return;
    }
    Painter().fillRect(Rect(left, top, right, bottom), brushColor_);
    Changed();
}

void Canvas::FillPolygon(const QPolygon& points) {
    if (brushClear_ || points.size() < 3) {
        return;
    }
    QPainter& p = Painter();
    p.setPen(Qt::NoPen);
    ApplyBrush(p);
    p.drawPolygon(points);
    Changed();
}

void Canvas::FrameRect(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) {
        return;
    }
    QPainter& p = Painter();
    p.setPen(QPen(brushColor_, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(OutlineRect(left, top, right, bottom));
    Changed();
}

int Canvas::CellAscent(const QFontMetrics& fm) const {
    if (!roomForAccents_) {
        return fm.ascent();
    }
    // The highest accents of capitals, and a pixel for the edge of their antialiased dots.
    const int accents = -fm.tightBoundingRect(QStringLiteral("ÄÖÜÅÉÂ")).top() + 1;
    return std::max(fm.ascent(), accents);
}

void Canvas::TextOut(int x, int y, const QString& text) {
    QPainter& p = Painter();
    const QFont font = Font();
    p.setFont(font);
    const QFontMetrics fm(font, device_);
    const int ascent = CellAscent(fm);
    if (!brushClear_) {
        p.fillRect(QRect(x, y, fm.horizontalAdvance(text), ascent + fm.descent()), brushColor_);
    }
    p.setPen(QPen(fontColor_, 0));
    p.drawText(x, y + ascent, text);
    penPos_ = QPoint(x + fm.horizontalAdvance(text), y);
    Changed();
}

int Canvas::TextWidth(const QString& text) const {
    return QFontMetrics(Font(), device_).horizontalAdvance(text);
}

int Canvas::TextHeight(const QString&) const {
    const QFontMetrics fm(Font(), device_);
    return CellAscent(fm) + fm.descent();
}

void Canvas::CopyRect(const QRect& dr, Canvas& source, const QRect& sr) {
    if (source.device_ == nullptr || source.device_->devType() != QInternal::Image) {
        return;
    }
    source.Flush();
    const auto* image = static_cast<const QImage*>(source.device_);
    QPainter& p = Painter();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // On a PDF page the copy would otherwise be stored as JPEG, whose colour subsampling washes out
    // the one-pixel coloured lines of the charts.
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    p.drawImage(QRectF(dr), *image, QRectF(sr));
    Changed();
}

} // namespace korva::platform
