/*
 * Turns a text into a grid of dark and light modules with libqrencode and paints that grid, either
 * into an image or into a widget. Both ways share one drawing routine, which paints only the dark
 * squares, so the caller must fill the white ground first. A text that cannot be encoded gives a
 * code of size 0, which draws nothing.
 */
#include "library/QrCode.h"

#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace korva::library {

QrCode EncodeQr(const QByteArray& text) {
    QrCode code;
    // The library takes a C string, so a zero byte inside would silently cut the text short.
    if (text.isEmpty() || text.contains('\0')) {
        return code;
    }
    // 8-bit mode keeps every byte as it is: a link's letters are case-sensitive.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> encoded(
        QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    // Null when encoding fails, for instance when the text is too long for the largest QR code.
    if (!encoded) {
        return code;
    }
    code.size = encoded->width;
    code.dark.resize(static_cast<std::size_t>(code.size) * code.size);
    for (std::size_t i = 0; i < code.dark.size(); ++i) {
        code.dark[i] = (encoded->data[i] & 1) != 0; // the lowest bit: dark; the others say what kind
    }
    return code;
}

namespace {

// `origin` is the top left corner of the first module, not of the quiet zone; the caller leaves
// that margin.
void Draw(QPainter& painter, const QrCode& code, QPoint origin, int moduleSize) {
    for (int y = 0; y < code.size; ++y) {
        for (int x = 0; x < code.size; ++x) {
            if (code.Dark(x, y)) {
                painter.fillRect(origin.x() + x * moduleSize, origin.y() + y * moduleSize, moduleSize, moduleSize,
                                 Qt::black);
            }
        }
    }
}

} // namespace

QImage QrImage(const QrCode& code, int moduleSize) {
    // The quiet zone counts on both sides: 25 modules at 4 pixels give (25 + 8) * 4 = 132 pixels.
    const int side = (code.size + 2 * QrQuietModules) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, code, QPoint(QrQuietModules * moduleSize, QrQuietModules * moduleSize), moduleSize);
    return image;
}

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void QrCodeView::SetText(const QByteArray& text) {
    // A text that fails to encode replaces the code shown before, so no outdated link stays on the
    // screen.
    code_ = EncodeQr(text);
    update();
}

int QrCodeView::ModuleSize() const {
    if (code_.size == 0) {
        return 0;
    }
    // Rounded down to whole pixels: 25 modules in a widget of 400 by 300 give 300 / 33 = 9.
    return std::min(width(), height()) / (code_.size + 2 * QrQuietModules);
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The background is not filled automatically, so the whole widget is painted white here, also
    // when no code follows.
    painter.fillRect(rect(), Qt::white);
    const int module = ModuleSize();
    if (module == 0) {
        return;
    }
    // Centred; the white around it is the quiet zone and more.
    const int side = code_.size * module;
    // In that 400 by 300 widget the code is 225 pixels wide and starts at (87, 37), leaving at
    // least the 36 pixels of quiet zone.
    Draw(painter, code_, QPoint((width() - side) / 2, (height() - side) / 2), module);
}

} // namespace korva::library
