/*
 * Measures a drawing by turning the primitives QPainter sends into rectangles and merging them
 * into one running extent. updateState keeps the current transform and pen width for the draw
 * calls that follow, and Add applies them, so the result is in device coordinates. Starting
 * another painter on the same device does not reset the extent.
 */
#include "report/BoundsDevice.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTextItem>

#include <algorithm>
#include <climits>

namespace korva::report {

void BoundsEngine::updateState(const QPaintEngineState& state) {
    if ((state.state() & DirtyTransform) != 0) {
        transform_ = state.transform();
    }
    if ((state.state() & DirtyPen) != 0) {
        // A pen of width 0 still draws a line one pixel wide, so widths below 1 count as 1.
        penWidth_ = state.pen().style() == Qt::NoPen ? 0.0 : std::max(1.0, state.pen().widthF());
    }
}

void BoundsEngine::drawLines(const QLineF* lines, int count) {
    for (int i = 0; i < count; ++i) {
        // A line drawn leftwards has a negative width until normalized; a level one gets its
        // height from the pen.
        Add(QRectF(lines[i].p1(), lines[i].p2()).normalized(), penWidth_);
    }
}

void BoundsEngine::drawRects(const QRectF* rects, int count) {
    for (int i = 0; i < count; ++i) {
        Add(rects[i].normalized(), penWidth_);
    }
}

void BoundsEngine::drawEllipse(const QRectF& rect) {
    Add(rect.normalized(), penWidth_);
}

void BoundsEngine::drawPoints(const QPointF* points, int count) {
    for (int i = 0; i < count; ++i) {
        Add(QRectF(points[i], QSizeF(0, 0)), penWidth_);
    }
}

void BoundsEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode) {
    for (int i = 0; i < count; ++i) {
        Add(QRectF(points[i], QSizeF(0, 0)), penWidth_);
    }
}

void BoundsEngine::drawPath(const QPainterPath& path) {
    Add(path.boundingRect(), penWidth_);
}

void BoundsEngine::drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) {
    Add(rect, 0.0);
}

void BoundsEngine::drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) {
    Add(rect, 0.0);
}

void BoundsEngine::drawTextItem(const QPointF& p, const QTextItem& item) {
    // p lies on the baseline, so the box starts one ascent above it.
    const QRectF line(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    // The ink too: the dots of "Ö" and the accents of capitals reach above the ascent in some fonts,
    // and a figure is clipped to what is measured here.
    const QFontMetricsF fm(item.font(), paintDevice());
    Add(line.united(fm.tightBoundingRect(item.text()).translated(p)), 0.0);
}

void BoundsEngine::Add(const QRectF& rect, double penWidth) {
    const double half = penWidth / 2.0;
    // Widening comes before mapping, so the pen grows with the scale: at scale 2 and pen 1, a span
    // of 0 to 10 becomes -0.5 to 10.5, then -1 to 21.
    const QRectF r = transform_.mapRect(rect.adjusted(-half, -half, half, half));
    bounds_ = bounds_.isNull() ? r : bounds_.united(r);
}

int BoundsDevice::metric(PaintDeviceMetric m) const {
    constexpr int Extent = 100000; // room for any chart, and for what it draws left of or above 0
    switch (m) {
    case PdmWidth:
    case PdmHeight:
        return Extent;
    case PdmWidthMM:
    case PdmHeightMM:
        // An inch is 25.4 mm, kept in whole numbers: at 300 dpi, 25400000 / 3000 gives 8466. dpi_
        // must not be 0.
        return Extent * 254 / (dpi_ * 10);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return dpi_;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

} // namespace korva::report
