#pragma once
// Figures that tell the examiner how far the answers of a case can be trusted: how long the answers
// took, how many were given faster than anyone reads an item, concepts answered with the same value on
// every scale, and how many answers lie in the middle of the track. Hints, not verdicts. The answers
// table and the case report show them; both take the figures from here.

#include "analysis/CaseRecord.h"

#include <optional>
#include <vector>

namespace korva::cases {

// Faster than this, an item can hardly have been read and judged.
inline constexpr int FastAnswerMs = 300;
// A concept whose answers on all scales lie within this many points of each other got the same answer
// everywhere; looked for only with at least SameAnswerMinScales scales.
inline constexpr int SameAnswerSpread = 5;
inline constexpr int SameAnswerMinScales = 5;
// The middle of the track ("neither nor"), both ends included.
inline constexpr int MiddleLow = 45;
inline constexpr int MiddleHigh = 55;

// Median and quartiles of some response times, in milliseconds. The quartiles are interpolated between
// the two nearest times (as spreadsheets' QUARTILE.INC does), so they need not be times that occurred.
struct TimeSpread {
    int count = 0; // how many times; the other fields mean something only when it is above 0
    double lowerQuartile = 0.0;
    double median = 0.0;
    double upperQuartile = 0.0;
};

struct SameAnswerConcept {
    int conceptNo = 0;
    int lowest = 0; // the lowest and the highest answer given to it
    int highest = 0;
};

struct DataQuality {
    int answers = 0; // every item of the case
    // Response times.
    int timed = 0;                     // answers with a time
    long long totalMs = 0;             // their sum: the time spent answering, without pauses and practice
    TimeSpread overall;                // over all timed answers
    std::vector<TimeSpread> byConcept; // [conceptNo - 1]
    int fast = 0;                      // timed answers faster than FastAnswerMs
    std::vector<int> fastByConcept;    // [conceptNo - 1]
    // The same answer everywhere; not looked for (false) with fewer than SameAnswerMinScales scales.
    bool sameAnswerChecked = false;
    std::vector<SameAnswerConcept> sameAnswer;
    // Answers from MiddleLow to MiddleHigh.
    int middle = 0;
};

// The median and quartiles of `times` (any order).
TimeSpread SpreadOf(std::vector<int> times);

// The figures of a case whose every item is answered (an analysed case).
DataQuality AssessDataQuality(const responce& record);

// `part` of `whole` in per cent; 0 for an empty whole.
double SharePercent(int part, int whole);

} // namespace korva::cases
