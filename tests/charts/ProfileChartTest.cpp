// The profile chart's geometry on known numbers.
#include "charts/ProfileChart.h"

#include <gtest/gtest.h>

using namespace korva;

TEST(ProfileGeometry, WorkedExampleOfAThousandBySevenHundredClientArea) {
    const charts::ProfileGeometry g = charts::ComputeProfileGeometry(1000, 700, 33, 10);
    EXPECT_EQ(g.CX, 500);
    EXPECT_EQ(g.CY, 333);
    EXPECT_EQ(g.xL, 250);
    EXPECT_EQ(g.xR, 750);
    EXPECT_EQ(g.top, 53);
    EXPECT_EQ(g.bottom, 666);
    EXPECT_EQ(g.step, 61);
    EXPECT_EQ(g.RowY(1), 53);
    EXPECT_EQ(g.RowY(2), 114);
    EXPECT_EQ(g.RowY(10), 602);
    // The last row lies one step plus the remainder of the division above the bottom.
    EXPECT_EQ(g.bottom - g.RowY(10), 61 + (666 - 53) % 10);
    EXPECT_EQ(g.RatingX(0), 250);
    EXPECT_EQ(g.RatingX(33), 415);
    EXPECT_EQ(g.RatingX(50), 500);
    EXPECT_EQ(g.RatingX(100), 750);
}

TEST(ProfileGeometry, OddSizesTruncateAndNoScalesGiveNoStep) {
    const charts::ProfileGeometry g = charts::ComputeProfileGeometry(1001, 701, 33, 0);
    EXPECT_EQ(g.CX, 500);
    EXPECT_EQ(g.CY, 334);
    EXPECT_EQ(g.bottom, 668);
    EXPECT_EQ(g.step, 0);
    // Axes 333 pixels apart: a rating of 50 is truncated to the pixel left of the middle.
    const charts::ProfileGeometry odd = charts::ComputeProfileGeometry(1334, 700, 33, 3);
    EXPECT_EQ(odd.xL, 333);
    EXPECT_EQ(odd.xR, 1000);
    EXPECT_EQ(odd.RatingX(33), 333 + 220);
    EXPECT_EQ(odd.RatingX(1), 339);
}
