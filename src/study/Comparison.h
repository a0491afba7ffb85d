#pragma once
// Several cases with the same scales compared: the mean and standard deviation of every concept on
// every scale, and the distance of every pair of cases, per concept and over all concepts.

#include "study/CaseMatch.h"
#include "study/StudyCase.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva::study {

struct Comparison {
    struct Pair {
        int a = 0; // the cases' numbers (1-based, in the order given), a < b
        int b = 0;
        std::vector<double> perConcept; // D for concept i at [i - 1]
        double total = 0;               // over all concepts and scales
    };

    CaseMatch match;
    int caseCount = 0;
    std::vector<double> mean;    // concept i, scale s at [(i - 1) * scales + s - 1]
    std::vector<double> sd;      // the sample standard deviation (divisor n - 1), laid out as `mean`
    std::vector<Pair> distances; // (1, 2), (1, 3), ..., (2, 3), ...; empty unless asked for
    // The matched ratings of case k (0-based), laid out as `mean` from [k * concepts * scales] on: the
    // pairs are computed from here, so that a thousand cases need not hold half a million pairs.
    std::vector<std::uint8_t> ratings;

    double Mean(int conceptNo, int scaleNo) const { return mean[Cell(conceptNo, scaleNo)]; }
    double Sd(int conceptNo, int scaleNo) const { return sd[Cell(conceptNo, scaleNo)]; }
    // The pair of cases a < b (1-based).
    Pair PairOf(int a, int b) const;
    // The sums of the squared differences of cases a < b (1-based) over the scales, concept i's at
    // [i - 1] of `perConcept` (one place per concept), and over everything, returned: whole numbers,
    // whose roots are the distances of PairOf.
    long PairSquares(int a, int b, std::span<int> perConcept) const;
    int PairCount() const { return caseCount * (caseCount - 1) / 2; }

private:
    std::size_t Cell(int conceptNo, int scaleNo) const {
        return static_cast<std::size_t>((conceptNo - 1) * match.ScaleCount() + scaleNo - 1);
    }
};

// Whether CompareCases keeps every pair in `distances` (the window and the report show them all) or
// leaves them to be computed one by one (ForEachPair) by a writer that passes them on.
enum class Pairs { Kept, OnDemand };

// `match` is MatchCases of `cases`. D of two cases for a concept is the square root of the sum over the
// scales of the squared differences of their ratings; the total takes the sum over every concept and
// scale before the root.
Comparison CompareCases(std::span<const StudyCase> cases, CaseMatch match, Pairs pairs = Pairs::Kept);

// Every pair in the order of `distances`, computed one at a time; stops when `take` returns false and
// then returns false.
bool ForEachPair(const Comparison& comparison, const std::function<bool(const Comparison::Pair&)>& take);

// The text of √n for whole numbers n (the distances of PairSquares), made by `format` once for each n
// and then looked up: half a million pairs of 40 concepts have twenty million distances to write, but
// their sums of squares take far fewer different values, and formatting a double is the dear part.
class RootTexts {
public:
    using Format = void (*)(std::string& out, double value);
    explicit RootTexts(Format format) : format_(format) {}

    std::string_view Of(int squares) {
        const auto n = static_cast<std::size_t>(squares);
        if (n >= places_.size()) {
            places_.resize(n + 1);
        }
        Place& place = places_[n];
        if (place.size == 0) {
            place.start = static_cast<std::uint32_t>(texts_.size());
            format_(texts_, std::sqrt(static_cast<double>(squares)));
            place.size = static_cast<std::uint32_t>(texts_.size() - place.start);
        }
        return std::string_view(texts_).substr(place.start, place.size);
    }

private:
    struct Place {
        std::uint32_t start = 0;
        std::uint32_t size = 0; // 0: not made yet (no text is empty)
    };
    Format format_;
    std::vector<Place> places_; // by n; at most concepts x 100² + 1 of them, ratings being 0 to 100
    std::string texts_;
};

// The concepts (1-based numbers of Comparison::match.concepts) by their distance in `pair`, largest
// first; equal distances keep the first case's order.
std::vector<int> ConceptsByDistance(const Comparison::Pair& pair);

} // namespace korva::study
