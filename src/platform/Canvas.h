#pragma once
// A drawing canvas with the state model the windows are written against: a pen (colour, width, solid
// or dotted), a brush, a font and a pen position that persist between calls, as on a window's
// drawing surface. It paints with QPainter, antialiasing off, onto a QImage or a printer page.
//
// Coordinates are pixels with the origin at the top left. Rectangles are given as left, top, right,
// bottom with right and bottom exclusive; LineTo leaves out its end point.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QTransform>

#include <memory>

class QFontMetrics;
class QPaintDevice;
class QPainter;
class QWidget;

namespace korva::platform {

enum class PenStyle { Solid, Dot };

enum FontStyle : int { StyleNone = 0, StyleBold = 1, StyleItalic = 2, StyleUnderline = 4, StyleStrikeOut = 8 };

class Canvas {
public:
    // device may be null until SetDevice; notify (if given) is updated after every drawing operation,
    // so that a widget showing the device repaints.
    explicit Canvas(QPaintDevice* device = nullptr, QWidget* notify = nullptr);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void SetDevice(QPaintDevice* device);
    QPaintDevice* Device() const { return device_; }
    // Opens the painter now (drawing opens it anyway); false when the device cannot be painted on,
    // for example a printer that cannot start its job.
    bool Begin();
    // Ends the painter so that the device can be read, shown or replaced. Drawing reopens it.
    // On a printer this ends the job.
    void Flush();
    // Places everything drawn afterwards: a picture drawn in its own pixel coordinates (a window's
    // chart) lands shifted and scaled, for example on a page of a report. Identity by default.
    void SetTransform(const QTransform& transform);
    QTransform Transform() const { return transform_; }
    // Shows only what falls inside `rect`, given in the coordinates of the transform set last; a null
    // rectangle shows everything again.
    void SetClipRect(const QRectF& rect);

    // Pen
    void SetPenColor(const QColor& c) { penColor_ = c; }
    void SetPenWidth(int w) { penWidth_ = w < 1 ? 1 : w; }
    void SetPenStyle(PenStyle s) { penStyle_ = s; }

    // Brush: solid colour, or clear (shapes unfilled, text transparent).
    void SetBrushColor(const QColor& c) {
        brushColor_ = c;
        brushClear_ = false;
    }
    void SetBrushClear() { brushClear_ = true; }

    // Font by name, size in points, colour and style flags (FontStyle).
    void SetFont(const QString& name, int pointSize, const QColor& color = Qt::black, int style = StyleNone);
    void SetFontSize(int pointSize);
    void SetFontColor(const QColor& c) { fontColor_ = c; }
    int FontSize() const { return fontSize_; }
    QFont Font() const; // the QFont as it is drawn
    // Draws text set in `family` in `replacement` instead, at `pointSize` unless that is 0. A PDF page
    // cannot hold the bitmap fonts the windows are designed with, so a report draws them in outlines.
    void SubstituteFont(const QString& family, const QString& replacement, int pointSize = 0);

    // Pen position
    void MoveTo(int x, int y) { penPos_ = QPoint(x, y); }
    void LineTo(int x, int y);
    QPoint PenPos() const { return penPos_; }

    void Rectangle(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH);
    void Ellipse(int left, int top, int right, int bottom);
    void FillRect(int left, int top, int right, int bottom);  // brush only, no outline
    void FrameRect(int left, int top, int right, int bottom); // one-pixel frame in the brush colour
    // The area inside the points, in the brush colour, without an outline (a band between two lines).
    void FillPolygon(const QPolygon& points);
    // Text with its top left at (x, y), on the brush colour unless the brush is clear.
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Text cells tall enough for the accents of capitals (Ä, Ö, Ü): the font's ascent, which TextOut
    // and TextHeight measure from, ends below them in some fonts (Tahoma), so that a box drawn around
    // a text of that height would cut them. Off by default; the text then sits lower by the difference.
    void SetRoomForAccents(bool on) { roomForAccents_ = on; }

    // Stretched copy of source's rectangle sr onto this canvas's rectangle dr (both exclusive).
    void CopyRect(const QRect& dr, Canvas& source, const QRect& sr);
    static QRect Rect(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

private:
    QPainter& Painter();
    void ApplyPen(QPainter& p) const;
    void ApplyBrush(QPainter& p) const;
    void ApplyClip(QPainter& p) const;
    void Changed();
    int CellAscent(const QFontMetrics& fm) const;

    QPaintDevice* device_ = nullptr;
    QWidget* notify_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    QColor penColor_ = Qt::black;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    QColor brushColor_ = Qt::white;
    bool brushClear_ = false;
    QString fontName_ = QStringLiteral("Tahoma");
    int fontSize_ = 10;
    QColor fontColor_ = Qt::black;
    int fontStyle_ = StyleNone;
    bool roomForAccents_ = false;
    QPoint penPos_;
    QTransform transform_;
    QRectF clip_;
    QTransform clipTransform_;
    struct Substitute {
        QString family;
        int pointSize = 0;
    };
    QHash<QString, Substitute> substitutes_;
};

} // namespace korva::platform
