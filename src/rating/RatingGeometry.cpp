/*
 * Turns screen and track sizes into rectangles, ratings, thumb columns and gradient colours,
 * without keeping any state. Ratings and gradient steps share one rounding rule, halves to even.
 */
#include "rating/RatingGeometry.h"

#include <algorithm>
#include <cmath>

namespace korva {

RatingLayout ComputeRatingLayout(int screenWidth, int screenHeight) {
    const int sw = screenWidth;
    const int sh = screenHeight;
    RatingLayout l;
    const int conceptHeight = sh / 3;
    const int scaleHeight = static_cast<int>(std::trunc(sh * 0.33));
    l.conceptBand = QRect(0, 0, sw, conceptHeight);
    l.scaleBand = QRect(0, sh - scaleHeight, sw, scaleHeight);
    // Taking the rounded margin off twice keeps the track centred: 1920 pixels give a margin of
    // 240 and a width of 1440.
    const int left = sw / 8;
    l.track = QRect(left, sh / 2, sw - 2 * left, sh / 8);
    const bool wide = sw > 1000;
    l.conceptFontPt = wide ? 32 : 22;
    l.scaleFontPt = wide ? 28 : 16;
    return l;
}

double RoundHalfEven(double v) {
    const double r = std::round(v); // halves away from zero
    // Halving first finds the even neighbour: 2.5 becomes 2 * round(1.25) = 2, and 3.5 becomes 2 *
    // round(1.75) = 4.
    if (std::fabs(v - std::trunc(v)) == 0.5) {
        return 2.0 * std::round(v / 2.0);
    }
    return r;
}

int RatingValue(int x, int trackWidth) {
    if (trackWidth <= 0) {
        return 0;
    }
    // Division first, then the multiplication, as the answers have always been computed.
    const double v = RoundHalfEven(static_cast<double>(x) / trackWidth * 100.0);
    return static_cast<int>(std::clamp(v, 0.0, 100.0));
}

int ThumbColumn(int x, int trackWidth) {
    // The left limit is tested first, so it wins on a track narrower than 8 pixels.
    if (x < 4) {
        return 4;
    }
    if (x > trackWidth - 4) {
        return trackWidth - 4;
    }
    return x;
}

namespace {
int Step(int from, int to, int i, int n) {
    // An empty span has only its start column.
    if (n == 0) {
        return from;
    }
    // The difference may be negative: 255 to 155 at step 1 of 4 gives 255 - 25 = 230.
    const int product = (to - from) * i;
    return static_cast<int>(RoundHalfEven(from + static_cast<double>(product) / n));
}
} // namespace

QColor GradientColor(const QColor& from, const QColor& to, int i, int n) {
    return QColor(Step(from.red(), to.red(), i, n), Step(from.green(), to.green(), i, n),
                  Step(from.blue(), to.blue(), i, n));
}

} // namespace korva
