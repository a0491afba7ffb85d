#pragma once
// Several cases with the same scales compared: the mean and standard deviation of every concept on
// every scale, and the distance of every pair of cases, per concept and over all concepts.

#include "study/CaseMatch.h"
#include "study/StudyCase.h"

#include <cstdint>
#include <functional>
#include <span>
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

// The concepts (1-based numbers of Comparison::match.concepts) by their distance in `pair`, largest
// first; equal distances keep the first case's order.
std::vector<int> ConceptsByDistance(const Comparison::Pair& pair);

} // namespace korva::study
