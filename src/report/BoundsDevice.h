#pragma once
// The extent of a drawing: a paint device that paints nothing and records where everything would go,
// text included, so that a window's chart can be placed on a page and scaled down when its labels
// would run off it. It has the pages' resolution, so text measures the same on both.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QTransform>

namespace korva::report {

class BoundsEngine : public QPaintEngine {
public:
    BoundsEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawEllipse(const QRectF& rect) override;
    void drawPoints(const QPointF* points, int count) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override;
    void drawPath(const QPainterPath& path) override;
    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override;
    void drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override;
    void drawTextItem(const QPointF& p, const QTextItem& item) override;

    QRectF Bounds() const { return bounds_; }

private:
    void Add(const QRectF& rect, double penWidth);

    QTransform transform_;
    double penWidth_ = 1.0;
    QRectF bounds_;
};

class BoundsDevice : public QPaintDevice {
public:
    // `dpi`: the resolution of the pages the drawing is measured for.
    explicit BoundsDevice(int dpi) : dpi_(dpi) {}

    QPaintEngine* paintEngine() const override { return &engine_; }
    // Everything drawn so far, in device coordinates; null when nothing was drawn.
    QRectF Bounds() const { return engine_.Bounds(); }

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    int dpi_;
    mutable BoundsEngine engine_;
};

} // namespace korva::report
