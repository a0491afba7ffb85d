#pragma once
// The mean case of several cases: a complete case that holds, for every concept in all of them, the
// mean of their ratings, so that it is analysed and reported like the case of one participant.

#include "analysis/CaseRecord.h"
#include "study/CaseMatch.h"
#include "study/StudyCase.h"

#include <QDate>

#include <span>

namespace korva::study {

// The scales of the cases and the concepts in every case (`match`, from MatchCases of `cases`), each
// rating the mean rounded to a whole number (halves to the even one), the name "Mittelwert aus N
// Fällen", no birth date and `today` (dd.MM.yyyy) as test date; complete.
responce MeanCase(std::span<const StudyCase> cases, const CaseMatch& match, const QDate& today);

// `sum / count` rounded to the nearest whole number, a half to the even one; exact for whole numbers.
int RoundedMean(long sum, long count);

} // namespace korva::study
