/*
 * Checks the arithmetic behind the rating display with plain numbers, without opening a window.
 * The screen size gives the bands, the track and the font sizes; a position on the track then
 * gives both the rating from 0 to 100 and the column of the thumb, each with its own limits. The
 * gradient cases fix the colour of single columns, including how fractions are rounded.
 */
#include "rating/RatingGeometry.h"

#include <gtest/gtest.h>

namespace {

using korva::ComputeRatingLayout;
using korva::GradientColor;
using korva::RatingValue;
using korva::ThumbColumn;

TEST(RatingLayout, FullHdScreen) {
    const korva::RatingLayout l = ComputeRatingLayout(1920, 1080);
    EXPECT_EQ(l.conceptBand, QRect(0, 0, 1920, 360));
    EXPECT_EQ(l.scaleBand, QRect(0, 1080 - 356, 1920, 356)); // Trunc(1080 * 0.33) = 356
    // The track takes the middle three quarters of the width, starts at half the height and is an
    // eighth of it high: 1080 / 8 = 135.
    EXPECT_EQ(l.track, QRect(240, 540, 1440, 135));
    EXPECT_EQ(l.conceptFontPt, 32);
    EXPECT_EQ(l.scaleFontPt, 28);
}

TEST(RatingLayout, ScreenAThousandPixelsWide) {
    const korva::RatingLayout l = ComputeRatingLayout(1000, 750);
    EXPECT_EQ(l.conceptBand, QRect(0, 0, 1000, 250));
    EXPECT_EQ(l.scaleBand, QRect(0, 750 - 247, 1000, 247)); // 247.5 truncated
    // 750 / 8 = 93.75 is cut to 93, not rounded up.
    EXPECT_EQ(l.track, QRect(125, 375, 750, 93));
}

// The limit belongs to the small fonts: 1000 still gets 22 and 16 points, 1001 already 32 and 28.
// Only the width varies here.
TEST(RatingLayout, FontsShrinkAtAThousandPixelsAndBelow) {
    struct {
        int width;
        int conceptPt;
        int scalePt;
    } const cases[] = {{1000, 22, 16}, {1001, 32, 28}, {640, 22, 16}, {2560, 32, 28}};
    for (const auto& c : cases) {
        const korva::RatingLayout l = ComputeRatingLayout(c.width, 768);
        EXPECT_EQ(l.conceptFontPt, c.conceptPt) << c.width;
        EXPECT_EQ(l.scaleFontPt, c.scalePt) << c.width;
    }
}

TEST(RatingValue, ReleasePositionToRating) {
    struct {
        int x;
        int width;
        int value;
    } const cases[] = {
        {0, 1440, 0},    {720, 1440, 50}, {1439, 1440, 100}, {7, 1440, 0},
        {8, 1440, 1},    {-300, 1440, 0}, {1440, 1440, 100}, {5000, 1440, 100}, // releases beyond the ends
        {5, 1000, 0},    {15, 1000, 2},   {25, 1000, 2},                        // halves go to the even neighbour
        {576, 1152, 50}, {0, 0, 0},                                             // a track without width gives 0
    };
    // Near the first step, 7 / 1440 = 0.49 % stays 0 and 8 / 1440 = 0.56 % becomes 1.
    for (const auto& c : cases) {
        EXPECT_EQ(RatingValue(c.x, c.width), c.value) << c.x << " on " << c.width;
    }
}

TEST(RatingValue, HalvesToEven) {
    EXPECT_EQ(korva::RoundHalfEven(0.5), 0.0);
    EXPECT_EQ(korva::RoundHalfEven(1.5), 2.0);
    EXPECT_EQ(korva::RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(korva::RoundHalfEven(2.5000001), 3.0);
    EXPECT_EQ(korva::RoundHalfEven(-1.5), -2.0);
}

// The thumb's column is limited to 4 up to width - 4, here 1436, while the rating still reaches 0
// and 100 at the ends.
TEST(Thumb, KeptFourPixelsInside) {
    EXPECT_EQ(ThumbColumn(0, 1440), 4);
    EXPECT_EQ(ThumbColumn(-50, 1440), 4);
    EXPECT_EQ(ThumbColumn(4, 1440), 4);
    EXPECT_EQ(ThumbColumn(700, 1440), 700);
    EXPECT_EQ(ThumbColumn(1436, 1440), 1436);
    EXPECT_EQ(ThumbColumn(1440, 1440), 1436);
    EXPECT_EQ(ThumbColumn(9999, 1440), 1436);
}

TEST(Gradient, ColumnColours) {
    const QColor end(155, 155, 0);
    const QColor white(255, 255, 255);
    EXPECT_EQ(GradientColor(end, white, 0, 720), end);
    EXPECT_EQ(GradientColor(end, white, 720, 720), white);
    // 155 + 100 * 2 / 720 = 155.28 and 255 * 2 / 720 = 0.71
    EXPECT_EQ(GradientColor(end, white, 2, 720), QColor(155, 155, 1));
    // 255 - 100 * 717 / 720 = 155.42 and 255 - 255 * 717 / 720 = 1.06
    EXPECT_EQ(GradientColor(white, end, 717, 720), QColor(155, 155, 1));
    // 0 + 255 * 1 / 2 = 127.5 goes to the even 128; 155 + 100 / 2 = 205 exactly
    EXPECT_EQ(GradientColor(end, white, 1, 2), QColor(205, 205, 128));
    // With no columns to divide by, the step / span share must not be computed.
    EXPECT_EQ(GradientColor(end, white, 0, 0), end); // an empty span has only its start colour
}

} // namespace
