/*
 * Measures how far apart the concepts of one case were rated and groups them by likeness.
 * ConceptDistances fills a symmetric matrix, AverageLinkage turns it into a sequence of joins, and
 * LeafOrder reads those joins to put the concepts in an order where joined groups stand side by
 * side. The last two share one numbering: ids up to the concept count are single concepts, higher
 * ids are groups in the order they were joined. DifferencesByScale works from the ratings directly
 * and shows which scales set two concepts apart.
 */
#include "analysis/ConceptDistances.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace korva {

// A negative count gives an empty matrix. All cells start at 0, and the diagonal stays there
// because ConceptDistances sets pairs of different concepts only.
ConceptDistanceMatrix::ConceptDistanceMatrix(int concepts)
    : n_(std::max(concepts, 0)), d_(static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_), 0.0) {}

void ConceptDistanceMatrix::Set(int a, int b, double value) {
    d_[Cell(a, b)] = value;
    d_[Cell(b, a)] = value;
}

double ConceptDistanceMatrix::Largest() const {
    return d_.empty() ? 0.0 : *std::max_element(d_.begin(), d_.end());
}

ConceptDistanceMatrix ConceptDistances(const RatingMatrix& ratings, int concepts, int scales) {
    ConceptDistanceMatrix d(concepts);
    for (int a = 1; a <= concepts; ++a) {
        for (int b = a + 1; b <= concepts; ++b) {
            // Whole numbers up to 40 * 100^2: the sum is exact before the root.
            long squares = 0;
            for (int s = 1; s <= scales; ++s) {
                const long diff = static_cast<long>(ratings[a][s]) - static_cast<long>(ratings[b][s]);
                squares += diff * diff;
            }
            d.Set(a, b, std::sqrt(static_cast<double>(squares)));
        }
    }
    return d;
}

// Joins the two closest groups until one is left, which makes n - 1 joins, or none for fewer than
// two concepts. With distances 1-2 = 2, 2-3 = 4 and 1-3 = 6, concepts 1 and 2 join at 2 as group
// 4; then 3 and 4 join at (6 + 4) / 2 = 5.
std::vector<ConceptJoin> AverageLinkage(const ConceptDistanceMatrix& distances) {
    const int n = distances.Count();
    struct Group {
        int id = 0;
        std::vector<int> members; // ascending concept numbers
    };
    std::vector<Group> groups; // the groups not yet joined, by ascending id
    for (int c = 1; c <= n; ++c) {
        groups.push_back({c, {c}});
    }
    // Averages the original concept distances over all pairs across the two groups, so the matrix
    // never needs updating after a join.
    const auto meanDistance = [&distances](const Group& x, const Group& y) {
        double sum = 0;
        for (int p : x.members) {
            for (int q : y.members) {
                sum += distances(p, q);
            }
        }
        return sum / static_cast<double>(x.members.size() * y.members.size());
    };

    std::vector<ConceptJoin> joins;
    while (groups.size() > 1) {
        // Groups are kept by ascending id, so the first strictly smaller mean found is the tie rule's.
        std::size_t bestI = 0;
        std::size_t bestJ = 1;
        double best = meanDistance(groups[0], groups[1]);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            for (std::size_t j = i + 1; j < groups.size(); ++j) {
                const double mean = meanDistance(groups[i], groups[j]);
                if (mean < best) {
                    best = mean;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        // The first join among 4 concepts gets id 5, the next 6. LeafOrder relies on this
        // numbering.
        Group joined{n + static_cast<int>(joins.size()) + 1, {}};
        std::merge(groups[bestI].members.begin(), groups[bestI].members.end(), groups[bestJ].members.begin(),
                   groups[bestJ].members.end(), std::back_inserter(joined.members));
        joins.push_back({groups[bestI].id, groups[bestJ].id, best});
        // bestJ is always the larger index, so it goes first; erasing bestI first would shift it.
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(bestJ));
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(bestI));
        groups.push_back(std::move(joined)); // its id is the largest so far
    }
    return joins;
}

// Needs the joins in the order AverageLinkage made them, for the same number of concepts. In the
// example there, group 4 holds concept 1 and so comes before concept 3, giving 1, 2, 3.
std::vector<int> LeafOrder(const std::vector<ConceptJoin>& joins, int concepts) {
    std::vector<int> order;
    if (concepts < 1) {
        return order;
    }
    // The smallest concept number in every group, to put that group first.
    std::vector<int> smallest(static_cast<std::size_t>(concepts + static_cast<int>(joins.size()) + 1), 0);
    for (int c = 1; c <= concepts; ++c) {
        smallest[static_cast<std::size_t>(c)] = c;
    }
    // A join refers only to concepts and earlier groups, so both entries read here are already
    // filled.
    for (std::size_t k = 0; k < joins.size(); ++k) {
        smallest[static_cast<std::size_t>(concepts) + k + 1] =
            std::min(smallest[static_cast<std::size_t>(joins[k].a)], smallest[static_cast<std::size_t>(joins[k].b)]);
    }
    const std::function<void(int)> visit = [&](int id) {
        if (id <= concepts) {
            order.push_back(id);
            return;
        }
        // Reverses the numbering: with 4 concepts, id 5 is joins[0].
        const ConceptJoin& j = joins[static_cast<std::size_t>(id - concepts - 1)];
        const bool aFirst = smallest[static_cast<std::size_t>(j.a)] < smallest[static_cast<std::size_t>(j.b)];
        visit(aFirst ? j.a : j.b);
        visit(aFirst ? j.b : j.a);
    };
    if (joins.empty()) {
        for (int c = 1; c <= concepts; ++c) {
            order.push_back(c);
        }
        return order;
    }
    // The last join contains every concept, so the walk starts from it.
    visit(concepts + static_cast<int>(joins.size()));
    return order;
}

std::vector<RatingDifference> DifferencesByScale(const RatingMatrix& ratings, int scales, int conceptA, int conceptB) {
    std::vector<RatingDifference> rows;
    for (int s = 1; s <= scales; ++s) {
        const int a = ratings[conceptA][s];
        const int b = ratings[conceptB][s];
        rows.push_back({s, a, b, a - b});
    }
    // Sorted by size regardless of sign. Stable, so scales with differences of 30 and -30 keep
    // their scale order.
    std::stable_sort(rows.begin(), rows.end(), [](const RatingDifference& x, const RatingDifference& y) {
        return std::abs(x.difference) > std::abs(y.difference);
    });
    return rows;
}

} // namespace korva
