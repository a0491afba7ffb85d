/*
 * Condenses several cases into one whose ratings are their rounded means. MeanCase adds up the
 * ratings per concept and scale and hands the sums to MeanOfSums, which fills the record and marks
 * it complete. Both rely on the same flat order of the sums: concept by concept, with the scales
 * inside each.
 */
#include "study/MeanCase.h"

#include "analysis/CaseRecord.h"
#include "io/Format.h"

#include <cstdint>

namespace korva::study {

int RoundedMean(long sum, long count) {
    const long quotient = sum / count;
    const long twiceRest = 2 * (sum % count);
    // Twice the rest against the count finds the half without floating point: 5 / 2 gives 2 rest
    // 1, a tie on an even 2, and stays 2; 7 / 2 gives a tie on 3 and becomes 4.
    if (twiceRest > count || (twiceRest == count && quotient % 2 != 0)) {
        return static_cast<int>(quotient + 1);
    }
    return static_cast<int>(quotient);
}

responce MeanCase(std::span<const StudyCase> cases, const CaseMatch& match, const QDate& today) {
    const int m = match.ScaleCount();
    std::vector<long> sums;
    sums.reserve(static_cast<std::size_t>(match.ConceptCount() * m));
    for (int i = 1; i <= match.ConceptCount(); ++i) {
        for (int s = 1; s <= m; ++s) {
            sums.push_back(match.Sum(cases, i, s));
        }
    }
    return MeanOfSums(match, sums, static_cast<long>(cases.size()), today);
}

responce MeanOfSums(const CaseMatch& match, std::span<const long> sums, long count, const QDate& today) {
    const int m = match.ScaleCount();
    const int n = match.ConceptCount();
    responce next;
    next.Name = io::Format(u"Mittelwert aus %1 Fällen", count).toStdString();
    next.TestDate = today.toString(QStringLiteral("dd.MM.yyyy")).toStdString();
    next.ScaleCount = static_cast<std::uint8_t>(m);
    next.ConceptCount = static_cast<std::uint8_t>(n);
    for (int s = 1; s <= m; ++s) {
        next.ScaleNames[s] = match.scales[static_cast<std::size_t>(s - 1)];
    }
    for (int i = 1; i <= n; ++i) {
        next.ConceptNames[i] = match.concepts[static_cast<std::size_t>(i - 1)];
        for (int s = 1; s <= m; ++s) {
            // With 10 scales, concept 2 on scale 3 is at 1 * 10 + 2 = 12.
            const long sum = sums[static_cast<std::size_t>((i - 1) * m + (s - 1))];
            next.Ratings[i][s] = static_cast<std::uint8_t>(RoundedMean(sum, count));
        }
    }
    MarkComplete(next);
    return next;
}

} // namespace korva::study
