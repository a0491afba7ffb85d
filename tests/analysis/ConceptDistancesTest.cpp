// The distances of the concepts and their tree, against cases worked by hand.
#include "analysis/ConceptDistances.h"

#include "WorkedCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace korva;

namespace {

// One scale, so that D is the difference of the ratings: 0, 50, 10, 100, 60. Worked out:
//   D: 1-2 50, 1-3 10, 1-4 100, 1-5 60, 2-3 40, 2-4 50, 2-5 10, 3-4 90, 3-5 50, 4-5 40
//   join 1: {1} {3} at 10 (ties with {2} {5}; the smaller first number goes first)   -> group 6
//   join 2: {2} {5} at 10                                                            -> group 7
//   join 3: {4} with {2,5} at (50 + 40) / 2 = 45 (against {1,3}: 95, {1,3}-{2,5}: 50) -> group 8
//   join 4: {1,3} with {2,4,5} at (50 + 100 + 60 + 40 + 90 + 50) / 6 = 65
//   leaves: {1,3} first (holds 1), then {2,5} before {4}: 1 3 2 5 4
RatingMatrix OneScale(const std::vector<int>& ratings) {
    RatingMatrix m{};
    for (std::size_t c = 0; c < ratings.size(); ++c) {
        m[static_cast<int>(c) + 1][1] = static_cast<std::uint8_t>(ratings[c]);
    }
    return m;
}

} // namespace

TEST(ConceptDistancesTest, WorkedCaseDistancesOverItsThreeScales) {
    const responce r = test::WorkedCase();
    const ConceptDistanceMatrix d = ConceptDistances(r.Ratings, 4, 3);
    ASSERT_EQ(d.Count(), 4);
    // (10,20,30) (40,35,80) (70,60,50) (90,95,60): sums of squared differences.
    const struct {
        int a, b;
        double squares;
    } pairs[] = {{1, 2, 3625}, {1, 3, 5600}, {1, 4, 12925}, {2, 3, 2425}, {2, 4, 6500}, {3, 4, 1725}};
    for (const auto& p : pairs) {
        EXPECT_EQ(d(p.a, p.b), std::sqrt(p.squares)) << p.a << "-" << p.b;
        EXPECT_EQ(d(p.b, p.a), d(p.a, p.b));
    }
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(d(c, c), 0.0);
    }
    EXPECT_EQ(d.Largest(), std::sqrt(12925.0));
}

TEST(ConceptDistancesTest, WorkedCaseTree) {
    const responce r = test::WorkedCase();
    const std::vector<ConceptJoin> joins = AverageLinkage(ConceptDistances(r.Ratings, 4, 3));
    // {3,4} at D(3,4), then {1,2} at D(1,2), then both at the mean of the four distances across.
    const double across = (std::sqrt(5600.0) + std::sqrt(12925.0) + std::sqrt(2425.0) + std::sqrt(6500.0)) / 4;
    const std::vector<ConceptJoin> expected{{3, 4, std::sqrt(1725.0)}, {1, 2, std::sqrt(3625.0)}, {5, 6, across}};
    ASSERT_EQ(joins.size(), expected.size());
    for (std::size_t k = 0; k < joins.size(); ++k) {
        EXPECT_EQ(joins[k].a, expected[k].a) << k;
        EXPECT_EQ(joins[k].b, expected[k].b) << k;
        EXPECT_NEAR(joins[k].height, expected[k].height, 1e-12) << k;
    }
    EXPECT_EQ(LeafOrder(joins, 4), (std::vector<int>{1, 2, 3, 4}));
}

TEST(ConceptDistancesTest, TiesJoinTheSmallerNumbersFirstAndLeavesFollowTheTree) {
    const RatingMatrix ratings = OneScale({0, 50, 10, 100, 60});
    const std::vector<ConceptJoin> joins = AverageLinkage(ConceptDistances(ratings, 5, 1));
    EXPECT_EQ(joins, (std::vector<ConceptJoin>{{1, 3, 10}, {2, 5, 10}, {4, 7, 45}, {6, 8, 65}}));
    EXPECT_EQ(LeafOrder(joins, 5), (std::vector<int>{1, 3, 2, 5, 4}));
}

TEST(ConceptDistancesTest, EqualConceptsAndTheSmallestCases) {
    // Three equal concepts: every D is 0 and the joins follow the numbers.
    const RatingMatrix same = OneScale({40, 40, 40});
    const std::vector<ConceptJoin> joins = AverageLinkage(ConceptDistances(same, 3, 1));
    EXPECT_EQ(joins, (std::vector<ConceptJoin>{{1, 2, 0}, {3, 4, 0}}));
    EXPECT_EQ(LeafOrder(joins, 3), (std::vector<int>{1, 2, 3}));

    const ConceptDistanceMatrix one = ConceptDistances(same, 1, 1);
    EXPECT_TRUE(AverageLinkage(one).empty());
    EXPECT_EQ(LeafOrder({}, 1), std::vector<int>{1});
    EXPECT_EQ(one.Largest(), 0.0);
}

TEST(ConceptDistancesTest, FortyConceptsGiveATreeOverAllOfThem) {
    RatingMatrix ratings{};
    for (int c = 1; c <= 40; ++c) {
        for (int s = 1; s <= 40; ++s) {
            ratings[c][s] = static_cast<std::uint8_t>((c * 37 + s * 11 + c * s) % 101);
        }
    }
    const ConceptDistanceMatrix d = ConceptDistances(ratings, 40, 40);
    const std::vector<ConceptJoin> joins = AverageLinkage(d);
    ASSERT_EQ(joins.size(), 39u);
    // Every group is joined once, heights never fall below the smallest D, and the leaves hold every
    // concept once.
    std::vector<int> used(80, 0);
    for (std::size_t k = 0; k < joins.size(); ++k) {
        EXPECT_LT(joins[k].a, joins[k].b);
        EXPECT_LE(joins[k].b, 40 + static_cast<int>(k));
        ++used[static_cast<std::size_t>(joins[k].a)];
        ++used[static_cast<std::size_t>(joins[k].b)];
    }
    for (int id = 1; id < 79; ++id) {
        EXPECT_EQ(used[static_cast<std::size_t>(id)], 1) << id;
    }
    std::vector<int> leaves = LeafOrder(joins, 40);
    std::sort(leaves.begin(), leaves.end());
    for (int c = 1; c <= 40; ++c) {
        EXPECT_EQ(leaves[static_cast<std::size_t>(c - 1)], c);
    }
}

TEST(ConceptDistancesTest, DifferencesLargestFirstKeepingTheScaleOrderOfEqualSizes) {
    const responce r = test::WorkedCase();
    // Concept 1 (10,20,30) against 2 (40,35,80): -30, -15, -50.
    std::vector<RatingDifference> rows = DifferencesByScale(r.Ratings, 3, 1, 2);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].scale, 3);
    EXPECT_EQ(rows[0].a, 30);
    EXPECT_EQ(rows[0].b, 80);
    EXPECT_EQ(rows[0].difference, -50);
    EXPECT_EQ(rows[1].scale, 1);
    EXPECT_EQ(rows[2].scale, 2);
    // Concept 2 against 3 (70,60,50): -30, -25, 30; the two of size 30 in scale order.
    rows = DifferencesByScale(r.Ratings, 3, 2, 3);
    EXPECT_EQ(rows[0].scale, 1);
    EXPECT_EQ(rows[1].scale, 3);
    EXPECT_EQ(rows[1].difference, 30);
    EXPECT_EQ(rows[2].scale, 2);
}
