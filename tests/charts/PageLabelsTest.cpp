// The names of a chart's points on a page: moved apart where they would cover each other, joined where
// the points lie too close for that, and clear of the blocks of pole words.
#include "charts/PageLabels.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace korva;

namespace {

constexpr int Line = 12;

// Every character 7 pixels wide.
int Width(const QString& text) {
    return 7 * static_cast<int>(text.size());
}

void ExpectNoneCovers(const std::vector<charts::PageLabel>& labels, const std::vector<QRect>& obstacles = {}) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t k = i + 1; k < labels.size(); ++k) {
            EXPECT_FALSE(labels[i].box.intersects(labels[k].box))
                << labels[i].lines.join(',').toStdString() << " / " << labels[k].lines.join(',').toStdString();
        }
        for (const QRect& o : obstacles) {
            EXPECT_FALSE(labels[i].box.intersects(o)) << labels[i].lines.join(',').toStdString();
        }
    }
}

int NamesIn(const std::vector<charts::PageLabel>& labels) {
    int n = 0;
    for (const charts::PageLabel& l : labels) {
        n += static_cast<int>(l.lines.size());
        EXPECT_EQ(l.lines.size(), static_cast<qsizetype>(l.members.size()));
        EXPECT_EQ(l.box.height(), Line * l.lines.size());
    }
    return n;
}

} // namespace

TEST(PageLabels, ScatteredPointsKeepTheirNamesRightOfThem) {
    const std::vector<QPoint> points{{10, 10}, {200, 50}, {10, 200}};
    const auto labels = charts::PlacePageLabels(points, {"MUTTER", "VATER", "GOTT"}, Width, Line, {});
    ASSERT_EQ(labels.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(labels[i].members, std::vector<int>{static_cast<int>(i)});
        EXPECT_GT(labels[i].box.left(), points[i].x());
        EXPECT_TRUE(labels[i].box.top() <= points[i].y() && points[i].y() <= labels[i].box.bottom());
    }
}

TEST(PageLabels, NamesOfNearPointsMoveApartAndThoseOfACrowdAreJoined) {
    // Two points a line apart: both names stand, neither covering the other.
    {
        const auto labels = charts::PlacePageLabels({{100, 100}, {104, 106}}, {"ARBEIT", "GELD"}, Width, Line, {});
        ASSERT_EQ(labels.size(), 2U);
        ExpectNoneCovers(labels);
    }
    // Twelve points on one spot: no free place for each, so their names are joined, a name a line, and
    // every name is still there, in a label clear of every other.
    std::vector<QPoint> crowd;
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        crowd.emplace_back(300 + i % 3, 300 + i % 2);
        names << QStringLiteral("BEGRIFF %1").arg(i + 1);
    }
    const auto labels = charts::PlacePageLabels(crowd, names, Width, Line, {});
    EXPECT_LT(labels.size(), crowd.size());
    EXPECT_EQ(NamesIn(labels), 12);
    ExpectNoneCovers(labels);
    const auto joined =
        std::find_if(labels.begin(), labels.end(), [](const charts::PageLabel& l) { return l.lines.size() > 1; });
    ASSERT_NE(joined, labels.end());
    EXPECT_TRUE(std::is_sorted(joined->members.begin(), joined->members.end()));
}

TEST(PageLabels, NamesKeepClearOfThePoleBlocks) {
    const std::vector<QRect> poles{QRect(105, 80, 120, 48)}; // right of the point, over it and under it
    const auto labels = charts::PlacePageLabels({{100, 100}}, {"KRANKHEIT"}, Width, Line, poles);
    ASSERT_EQ(labels.size(), 1U);
    ExpectNoneCovers(labels, poles);
    EXPECT_LT(labels[0].box.right(), 100); // left of its point: the next place round it
}

TEST(PageLabels, BlocksThatCoverEachOtherAreMovedApartByWholeLines) {
    std::vector<QRect> blocks{QRect(0, 100, 100, 36), QRect(50, 110, 80, 24), QRect(400, 100, 50, 12)};
    charts::SeparateBlocks(blocks, Line);
    EXPECT_EQ(blocks[0], QRect(0, 100, 100, 36));
    EXPECT_FALSE(blocks[1].intersects(blocks[0]));
    EXPECT_EQ((blocks[1].top() - 110) % Line, 0);
    EXPECT_EQ(blocks[1].left(), 50);
    EXPECT_EQ(blocks[2], QRect(400, 100, 50, 12)); // clear from the start
}
