#pragma once
// How close the concepts of one case lie: D between every two concepts over the scales, and a tree
// of groups joined by average linkage on D. Plain values in and out, so that the distances window,
// the report and the command line compute the same numbers in the same order.

#include "analysis/CaseRecord.h"

#include <vector>

namespace korva {

// D of every two concepts: the square root of the sum over the scales of the squared differences of
// their ratings, as stored (0..100); the unit and the formula of the distance between cases.
class ConceptDistanceMatrix {
public:
    ConceptDistanceMatrix() = default;
    explicit ConceptDistanceMatrix(int concepts);

    int Count() const { return n_; }
    // 1-based, symmetric, 0 on the diagonal.
    double operator()(int a, int b) const { return d_[Cell(a, b)]; }
    void Set(int a, int b, double value);
    // The largest D of the matrix; 0 for fewer than two concepts.
    double Largest() const;

private:
    std::size_t Cell(int a, int b) const { return static_cast<std::size_t>((a - 1) * n_ + (b - 1)); }
    int n_ = 0;
    std::vector<double> d_;
};

ConceptDistanceMatrix ConceptDistances(const RatingMatrix& ratings, int concepts, int scales);

// One join of the tree. A single concept is named by its number 1..n, the group made by the k-th join
// by n + k; a < b. `height` is the mean D between the members of the two groups joined.
struct ConceptJoin {
    int a = 0;
    int b = 0;
    double height = 0;
    bool operator==(const ConceptJoin&) const = default;
};

// Average linkage: n - 1 joins, at each step the two groups with the smallest mean distance between
// their members. Of equal means (compared exactly) the pair with the smaller a, then the smaller b,
// goes first. The mean sums over the members in the order of their numbers.
std::vector<ConceptJoin> AverageLinkage(const ConceptDistanceMatrix& distances);

// The concepts in the order of the tree's leaves: of the two groups of every join, the one holding
// the concept with the smaller number comes first. The matrix is shown in this order, so that every
// group of the tree is a block of neighbouring rows.
std::vector<int> LeafOrder(const std::vector<ConceptJoin>& joins, int concepts);

// A scale of the comparison of two concepts.
struct RatingDifference {
    int scale = 0;
    int a = 0;          // the rating of the first concept
    int b = 0;          // the rating of the second
    int difference = 0; // a - b
};

// The scales by the size of the difference of the two concepts' ratings, largest first; equal sizes
// keep the order of the scales.
std::vector<RatingDifference> DifferencesByScale(const RatingMatrix& ratings, int scales, int conceptA, int conceptB);

} // namespace korva
