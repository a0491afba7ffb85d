/*
 * Copies the matched ratings of all cases into one flat byte array, takes mean and standard
 * deviation per concept and scale, and derives the pair distances from that array. CompareCases
 * has to run first, because PairSquares reads the stored match and ratings, not the cases. PairOf
 * takes the roots of its whole-number sums, and ForEachPair walks the pairs through PairOf, both
 * for callers and for CompareCases when the pairs are kept.
 */
#include "study/Comparison.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace korva::study {

// The total is not the sum of the concepts' distances: squared sums of 25 and 144 give 5 and 12,
// but a total of √169 = 13.
Comparison::Pair Comparison::PairOf(int a, int b) const {
    Pair pair;
    pair.a = a;
    pair.b = b;
    std::vector<int> squares(static_cast<std::size_t>(match.ConceptCount()));
    pair.total = std::sqrt(static_cast<double>(PairSquares(a, b, squares)));
    pair.perConcept.reserve(squares.size());
    for (const int sum : squares) {
        pair.perConcept.push_back(std::sqrt(static_cast<double>(sum)));
    }
    return pair;
}

long Comparison::PairSquares(int a, int b, std::span<int> perConcept) const {
    constexpr std::size_t Block = 8;
    const std::size_t scales = static_cast<std::size_t>(match.ScaleCount());
    const std::size_t cells = perConcept.size() * scales;
    // With 2 concepts and 4 scales a case takes 8 bytes, so case 3 starts at offset 16. The length
    // of `perConcept` sets this stride; any length but the concept count would read the wrong
    // ratings.
    const std::uint8_t* x = ratings.data() + static_cast<std::size_t>(a - 1) * cells;
    const std::uint8_t* y = ratings.data() + static_cast<std::size_t>(b - 1) * cells;
    long all = 0; // whole numbers: the sums are exact
    for (int& sum : perConcept) {
        int squares = 0; // at most 40 x 100², far below the range of int
        std::size_t s = 0;
        // Blocks of a fixed length, which the compiler turns into vector instructions at -O2 as well:
        // a thousand cases have 800 million differences.
        for (; s + Block <= scales; s += Block) {
            for (std::size_t k = s; k < s + Block; ++k) {
                const int d = int{x[k]} - int{y[k]};
                squares += d * d;
            }
        }
        // The scales left over by the blocks: of 20 scales, 16 are summed above and the last 4
        // here.
        for (; s < scales; ++s) {
            const int d = int{x[s]} - int{y[s]};
            squares += d * d;
        }
        x += scales;
        y += scales;
        sum = squares;
        all += squares;
    }
    return all;
}

Comparison CompareCases(std::span<const StudyCase> cases, CaseMatch match, Pairs pairs) {
    Comparison next;
    next.match = std::move(match);
    const int m = next.match.ScaleCount();
    const int n = next.match.ConceptCount();
    const std::size_t count = cases.size();
    next.caseCount = static_cast<int>(count);
    next.ratings.reserve(count * static_cast<std::size_t>(n * m));
    for (std::size_t k = 0; k < count; ++k) {
        for (int i = 1; i <= n; ++i) {
            for (int s = 1; s <= m; ++s) {
                // One byte is enough for ratings of 0 to 100. PairSquares relies on this nesting
                // of case, concept and scale.
                next.ratings.push_back(static_cast<std::uint8_t>(next.match.Rating(cases, k, i, s)));
            }
        }
    }
    next.mean.reserve(static_cast<std::size_t>(n * m));
    next.sd.reserve(static_cast<std::size_t>(n * m));
    for (int i = 1; i <= n; ++i) {
        for (int s = 1; s <= m; ++s) {
            const double mean = static_cast<double>(next.match.Sum(cases, i, s)) / static_cast<double>(count);
            double squares = 0;
            for (std::size_t k = 0; k < count; ++k) {
                const double d = next.match.Rating(cases, k, i, s) - mean;
                squares += d * d;
            }
            next.mean.push_back(mean);
            // Needs at least two cases, or the divisor is 0. Ratings 40 and 60 have mean 50 and
            // squares 200, giving √(200 / 1), about 14.1.
            next.sd.push_back(std::sqrt(squares / static_cast<double>(count - 1)));
        }
    }
    if (pairs == Pairs::Kept) {
        next.distances.reserve(static_cast<std::size_t>(next.PairCount()));
        // Only possible once `ratings` and `caseCount` are filled, as the walk reads both.
        ForEachPair(next, [&next](const Comparison::Pair& pair) {
            next.distances.push_back(pair);
            return true;
        });
    }
    return next;
}

bool ForEachPair(const Comparison& comparison, const std::function<bool(const Comparison::Pair&)>& take) {
    for (int a = 1; a <= comparison.caseCount; ++a) {
        for (int b = a + 1; b <= comparison.caseCount; ++b) {
            if (!take(comparison.PairOf(a, b))) {
                return false;
            }
        }
    }
    return true;
}

std::vector<int> ConceptsByDistance(const Comparison::Pair& pair) {
    std::vector<int> order(pair.perConcept.size());
    std::iota(order.begin(), order.end(), 1);
    // Distances 3, 7, 3 give the order 2, 1, 3.
    std::stable_sort(order.begin(), order.end(), [&pair](int x, int y) {
        return pair.perConcept[static_cast<std::size_t>(x - 1)] > pair.perConcept[static_cast<std::size_t>(y - 1)];
    });
    return order;
}

} // namespace korva::study
