#pragma once
// A comparison of cases as one JSON object, for the command line.

#include "study/Comparison.h"

#include <string>

namespace korva::study {

// Keys, in this order: cases (the files as given), names (the participants'), scales, concepts (those
// in every case), mean and sd (one row per concept, one number per scale), distances (one object per
// pair of cases: a, b (1-based), perConcept (D per concept), total). Numbers in the shortest form that
// reads back to the same double, as the analysis writes them. Ends with a line break. Appended to
// `out`: a comparison of many cases runs to hundreds of megabytes, which should not be copied.
void AppendComparisonJson(std::string& out, std::span<const StudyCase> cases, const Comparison& comparison);

} // namespace korva::study
