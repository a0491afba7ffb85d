// Draws the command icons (the SVG files beside this one) as 16 x 16 pictures with hard edges when the
// program is built, and writes them as a header of pixel values (app/CommandIconPictures.h), so that the
// program shows them without Qt's SVG module and without drawing them at every start.
//   render-command-icons OUT.h ICON.svg...

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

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

// The picture of one SVG file, or a null image when the file is no SVG.
QImage Render(const QString& file) {
    QSvgRenderer svg(file);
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
    return image;
}

} // namespace korva

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: render-command-icons OUT.h ICON.svg...\n");
        return 2;
    }
    QByteArray out = "#pragma once\n// Generated from src/app/icons/*.svg by src/app/icons/RenderCommandIcons.cpp.\n\n"
                     "namespace korva::command_icons {\n\n"
                     "struct Picture {\n    const char* name;\n    unsigned int argb[16 * 16]; // premultiplied\n};\n\n"
                     "inline constexpr Picture Pictures[] = {\n";
    for (int i = 2; i < argc; ++i) {
        const QString file = QFile::decodeName(argv[i]);
        const QImage image = korva::Render(file);
        if (image.isNull()) {
            std::fprintf(stderr, "render-command-icons: %s is no SVG picture\n", argv[i]);
            return 1;
        }
        out += "    {\"" + QFileInfo(file).completeBaseName().toUtf8() + "\",\n     {";
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                out += "0x" + QByteArray::number(line[x], 16).rightJustified(8, '0') + "u,";
            }
            out += y + 1 < image.height() ? "\n      " : "}},\n";
        }
    }
    out += "};\n\n} // namespace korva::command_icons\n";
    QFile header(QFile::decodeName(argv[1]));
    // Written only when it changes, so that the program is not compiled again for nothing.
    if (header.open(QIODevice::ReadOnly) && header.readAll() == out) {
        return 0;
    }
    header.close();
    if (!header.open(QIODevice::WriteOnly | QIODevice::Truncate) || header.write(out) != out.size()) {
        std::fprintf(stderr, "render-command-icons: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
