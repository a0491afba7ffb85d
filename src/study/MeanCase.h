#pragma once
// The mean case of several cases: a complete case that holds, for every concept in all of them, the
// mean of their ratings, so that it is analysed and reported like the case of one participant.

#include "analysis/CaseRecord.h"
#include "study/CaseMatch.h"
#include "study/StudyCase.h"

#include <QDate>

#include <span>
#include <vector>

namespace korva::study {

// The scales of the cases and the concepts in every case (`match`, from MatchCases of `cases`), each
// rating the mean rounded to a whole number (halves to the even one), the name "Mittelwert aus N
// Fällen", no birth date and `today` (dd.MM.yyyy) as test date; complete.
responce MeanCase(std::span<const StudyCase> cases, const CaseMatch& match, const QDate& today);

// The same from the sums of the `count` cases' ratings (`sums[(i - 1) * scales + s - 1]` for concept i of
// the match on scale s), as StreamedMean gathers them.
responce MeanOfSums(const CaseMatch& match, std::span<const long> sums, long count, const QDate& today);

// `sum / count` rounded to the nearest whole number, a half to the even one; exact for whole numbers.
int RoundedMean(long sum, long count);

} // namespace korva::study
