// The eigenvalue chart's geometry on known numbers.
#include "charts/EigenChart.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

using namespace korva;

TEST(EigenChart, GeometryOnA768PixelScreen) {
    // The first value is the largest and sets the scale; the others are not sorted, and their
    // points keep the order given.
    const std::array<double, 5> eig{2.061170351728745, 0.28328391724663526, 0.02392644090264738, 0.047852881805294754,
                                    0.09570576361058951};
    const charts::EigenChartGeometry g = charts::ComputeEigenChart(0, 37, 588, 768, 1024, eig);
    EXPECT_EQ(g.x0, 598);
    EXPECT_EQ(g.y0, 47);
    EXPECT_EQ(g.H, 230);
    EXPECT_EQ(g.W, 256);
    // The baseline lies 10 pixels above the lower edge: 47 + 230 - 10 = 267.
    EXPECT_EQ(g.yb, 267);
    EXPECT_EQ(g.scale, 98); // 203 / 2.0612 = 98.49
    EXPECT_EQ(g.step, 47);  // 236 / 5 = 47.2
    // Each y is the baseline less the rounded bar height: 98 * 2.0612 = 201.99, so 267 - 202 = 65.
    // The x values start at 618 and grow by the whole step of 47.
    const std::array<QPoint, 5> points{QPoint(618, 65), QPoint(665, 239), QPoint(712, 265), QPoint(759, 262),
                                       QPoint(806, 258)};
    EXPECT_EQ(g.points, points);
}

TEST(EigenChart, HalvesRoundToEven) {
    // Screen 774: H = 232, so scale = 205 / 2 = 102.5 -> 102; 102 * 0.75 = 76.5 -> 76; 102 * 0.25 = 25.5 -> 26.
    const charts::EigenChartGeometry g = charts::ComputeEigenChart(0, 37, 588, 774, 1280, {2.0, 0.75, 0.25, 0.0, 0.0});
    EXPECT_EQ(g.H, 232);
    EXPECT_EQ(g.scale, 102);
    EXPECT_EQ(g.step, 60);
    // The baseline is now 47 + 232 - 10 = 269.
    EXPECT_EQ(g.points[0], QPoint(618, 269 - 204));
    EXPECT_EQ(g.points[1], QPoint(678, 269 - 76));
    EXPECT_EQ(g.points[2], QPoint(738, 269 - 26));
    EXPECT_EQ(g.points[4], QPoint(858, 269));

    // The last value is the largest double below one half: adding 0.5 and taking the floor would
    // give 1 instead of 0.
    const std::vector<std::pair<double, int>> cases{
        {0.5, 0},   {1.5, 2}, {2.5, 2}, {-0.5, 0},  {-1.5, -2},
        {-2.5, -2}, {2.4, 2}, {2.6, 3}, {-2.6, -3}, {0.49999999999999994, 0}};
    for (const auto& [v, want] : cases) {
        EXPECT_EQ(charts::RoundPixel(v), want) << v;
    }
}
