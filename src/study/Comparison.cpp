#include "study/Comparison.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace korva::study {

Comparison CompareCases(std::span<const StudyCase> cases, CaseMatch match) {
    Comparison next;
    next.match = std::move(match);
    const int m = next.match.ScaleCount();
    const int n = next.match.ConceptCount();
    const std::size_t count = cases.size();
    next.caseCount = static_cast<int>(count);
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
            next.sd.push_back(std::sqrt(squares / static_cast<double>(count - 1)));
        }
    }

    next.distances.reserve(count * (count - 1) / 2);
    for (std::size_t a = 0; a < count; ++a) {
        for (std::size_t b = a + 1; b < count; ++b) {
            Comparison::Pair pair;
            pair.a = static_cast<int>(a + 1);
            pair.b = static_cast<int>(b + 1);
            pair.perConcept.reserve(static_cast<std::size_t>(n));
            long all = 0; // whole numbers: the sums are exact
            for (int i = 1; i <= n; ++i) {
                long squares = 0;
                for (int s = 1; s <= m; ++s) {
                    const long d = next.match.Rating(cases, a, i, s) - next.match.Rating(cases, b, i, s);
                    squares += d * d;
                }
                pair.perConcept.push_back(std::sqrt(static_cast<double>(squares)));
                all += squares;
            }
            pair.total = std::sqrt(static_cast<double>(all));
            next.distances.push_back(std::move(pair));
        }
    }
    return next;
}

std::vector<int> ConceptsByDistance(const Comparison::Pair& pair) {
    std::vector<int> order(pair.perConcept.size());
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&pair](int x, int y) {
        return pair.perConcept[static_cast<std::size_t>(x - 1)] > pair.perConcept[static_cast<std::size_t>(y - 1)];
    });
    return order;
}

} // namespace korva::study
