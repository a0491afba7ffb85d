/*
 * Reduces the ratings and response times of one case to figures in a single walk over its concepts
 * and scales. AssessDataQuality gathers the times of one concept, counts fast and middle answers
 * on the way, then appends those times to the list for the whole case. SpreadOf sorts each list
 * and leaves the interpolation to Quantile, which relies on sorted, non-empty input.
 */
#include "case/DataQuality.h"

#include <algorithm>
#include <cmath>

namespace korva::cases {

namespace {

// The p-quantile of sorted values, interpolated linearly between ranks.
double Quantile(const std::vector<int>& sorted, double p) {
    // The rank may be fractional: for 10, 20, 30, 40 and p = 0.25, h is 0.75 and the result 10 +
    // 0.75 * 10 = 17.5. An empty vector would make size() - 1 wrap around, so SpreadOf returns
    // before calling this.
    const double h = p * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(h));
    // With a single value there is no next rank; the upper neighbour is then the value itself.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double lo = sorted[below];
    return lo + (h - static_cast<double>(below)) * (sorted[above] - lo);
}

} // namespace

// Taken by value, because sorting would otherwise reorder the caller's list.
TimeSpread SpreadOf(std::vector<int> times) {
    TimeSpread spread;
    spread.count = static_cast<int>(times.size());
    if (times.empty()) {
        return spread;
    }
    std::sort(times.begin(), times.end());
    spread.lowerQuartile = Quantile(times, 0.25);
    spread.median = Quantile(times, 0.5);
    spread.upperQuartile = Quantile(times, 0.75);
    return spread;
}

double SharePercent(int part, int whole) {
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

DataQuality AssessDataQuality(const responce& record) {
    DataQuality q;
    const int n = std::clamp<int>(record.ConceptCount, 0, MaxConcepts);
    const int m = std::clamp<int>(record.ScaleCount, 0, MaxScales);
    q.answers = n * m;
    q.sameAnswerChecked = m >= SameAnswerMinScales;
    std::vector<int> all;
    std::vector<int> ofConcept;
    for (int c = 1; c <= n; ++c) {
        ofConcept.clear();
        int fast = 0;
        int lowest = MaxRating;
        int highest = MinRating;
        for (int s = 1; s <= m; ++s) {
            const int value = record.Ratings[c][s];
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
            if (value >= MiddleLow && value <= MiddleHigh) {
                ++q.middle;
            }
            // An answer without a time still counts for the spread of answers and the middle, but
            // not for the times.
            if (const ResponseTime& t = record.ResponseTimes[c][s]) {
                ofConcept.push_back(*t);
                q.totalMs += *t;
                if (*t < FastAnswerMs) {
                    ++fast;
                }
            }
        }
        if (q.sameAnswerChecked && highest - lowest <= SameAnswerSpread) {
            q.sameAnswer.push_back({c, lowest, highest});
        }
        all.insert(all.end(), ofConcept.begin(), ofConcept.end());
        q.byConcept.push_back(SpreadOf(ofConcept));
        q.fastByConcept.push_back(fast);
        q.fast += fast;
    }
    q.timed = static_cast<int>(all.size());
    q.overall = SpreadOf(std::move(all));
    return q;
}

} // namespace korva::cases
