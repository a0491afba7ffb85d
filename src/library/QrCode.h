#pragma once
// A QR code of a link, as libqrencode makes it, and a widget that shows it: the dark and light modules
// drawn as squares of whole pixels on white, with the quiet zone around them that readers need, so
// that a tablet's camera reads the link off the screen.

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <vector>

namespace korva::library {

struct QrCode {
    int size = 0;           // modules along each side; 0 when the text could not be encoded
    std::vector<bool> dark; // row by row, size × size
    bool Dark(int x, int y) const { return dark[static_cast<std::size_t>(y) * size + x]; }
};

// The text (UTF-8, taken byte by byte) at error correction level M, which still reads with a fifth of
// the code hidden or blurred.
QrCode EncodeQr(const QByteArray& text);

// Modules of a QR code that readers want free around it.
inline constexpr int QrQuietModules = 4;
// The code with its quiet zone, each module `moduleSize` pixels square.
QImage QrImage(const QrCode& code, int moduleSize);

// Shows one QR code as large as fits, in whole pixels per module; white and empty without one.
class QrCodeView : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QrCodeView)
public:
    explicit QrCodeView(QWidget* parent = nullptr);

    void SetText(const QByteArray& text);
    const QrCode& Code() const { return code_; }
    // Pixels per module at the widget's size; 0 without a code or when even 1 would not fit.
    int ModuleSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QrCode code_;
};

} // namespace korva::library
