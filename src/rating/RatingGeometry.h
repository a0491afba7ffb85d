#pragma once
// The rating display's numbers as plain functions: where the bands and the track go on a screen of a
// given size, which rating a release position gives, where the thumb is drawn and which colour each
// column of the track's gradient gets. The window only paints what these compute.

#include <QColor>
#include <QRect>

namespace korva {

struct RatingLayout {
    QRect conceptBand; // begriffIm: docked to the top, full width
    QRect track;       // trackIm: the middle three quarters of the width, just below the centre
    QRect scaleBand;   // skalaIm: docked to the bottom, full width
    int conceptFontPt = 32;
    int scaleFontPt = 28;
};

// Layout for a screen of the given size in logical pixels.
RatingLayout ComputeRatingLayout(int screenWidth, int screenHeight);

// Nearest integer, halves to the even neighbour, whatever the floating-point rounding mode.
double RoundHalfEven(double v);

// Rating 0..100 for a release at x on a track trackWidth pixels wide (x may lie outside the track).
int RatingValue(int x, int trackWidth);

// Column at which the thumb bar is centred: x kept 4 pixels inside both ends.
int ThumbColumn(int x, int trackWidth);

// Colour of column i (0..n) of a gradient from `from` to `to` over n steps.
QColor GradientColor(const QColor& from, const QColor& to, int i, int n);

} // namespace korva
