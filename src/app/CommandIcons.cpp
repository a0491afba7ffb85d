#include "app/CommandIcons.h"
#include "io/Format.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resources live in this static library: they are registered by hand.
static void RegisterIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace korva {

namespace {

constexpr int IconSize = 16;

// Qt's SVG renderer always draws antialiased; the icons are pixel pictures with hard edges. This
// device hands every drawing operation on to a painter of the image that draws without antialiasing.
class HardEdgeEngine : public QPaintEngine {
public:
    explicit HardEdgeEngine(QPainter& target) : QPaintEngine(QPaintEngine::AllFeatures), target_(target) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags dirty = state.state();
        if ((dirty & DirtyPen) != 0) {
            target_.setPen(state.pen());
        }
        if ((dirty & DirtyBrush) != 0) {
            target_.setBrush(state.brush());
        }
        if ((dirty & DirtyBrushOrigin) != 0) {
            target_.setBrushOrigin(state.brushOrigin());
        }
        if ((dirty & DirtyTransform) != 0) {
            target_.setTransform(state.transform());
        }
        if ((dirty & DirtyOpacity) != 0) {
            target_.setOpacity(state.opacity());
        }
        if ((dirty & DirtyCompositionMode) != 0) {
            target_.setCompositionMode(state.compositionMode());
        }
    }

    void drawRects(const QRectF* rects, int count) override { target_.drawRects(rects, count); }
    void drawLines(const QLineF* lines, int count) override { target_.drawLines(lines, count); }
    void drawEllipse(const QRectF& rect) override { target_.drawEllipse(rect); }
    void drawPath(const QPainterPath& path) override { target_.drawPath(path); }
    void drawPoints(const QPointF* points, int count) override { target_.drawPoints(points, count); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (mode == PolylineMode) {
            target_.drawPolyline(points, count);
        } else {
            target_.drawPolygon(points, count, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        }
    }
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override {
        target_.drawPixmap(rect, pixmap, source);
    }
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override {
        target_.drawImage(rect, image, source, flags);
    }

private:
    QPainter& target_;
};

class HardEdgeDevice : public QPaintDevice {
public:
    explicit HardEdgeDevice(QImage& image) : image_(image), painter_(&image), engine_(painter_) {}

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return image_.width();
        case PdmHeight:
            return image_.height();
        case PdmWidthMM:
            return image_.widthMM();
        case PdmHeightMM:
            return image_.heightMM();
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return image_.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return image_.logicalDpiY();
        case PdmDepth:
            return image_.depth();
        case PdmNumColors:
            return image_.colorCount();
        case PdmDevicePixelRatio:
            return static_cast<int>(image_.devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(image_.devicePixelRatio() * QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QImage& image_;
    QPainter painter_;
    mutable HardEdgeEngine engine_;
};

} // namespace

QIcon CommandIcon(const QString& name) {
    static const bool registered = (RegisterIconResources(), true);
    (void)registered;
    QSvgRenderer svg(io::Format(u":/icons/%1.svg", name));
    if (!svg.isValid()) {
        return {};
    }
    QImage image(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        HardEdgeDevice device(image);
        QPainter painter(&device);
        svg.render(&painter);
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace korva
