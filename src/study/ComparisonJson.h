#pragma once
// A comparison of cases as one JSON object, for the command line.

#include "io/AtomicWrite.h"
#include "study/Comparison.h"

#include <span>

namespace korva::study {

// Keys, in this order: cases (the files as given), names (the participants'), scales, concepts (those
// in every case), mean and sd (one row per concept, one number per scale), distances (one object per
// pair of cases: a, b (1-based), perConcept (D per concept), total). Numbers in the shortest form that
// reads back to the same double, as the analysis writes them. Ends with a line break. Handed to `sink`
// piece by piece, the pairs computed one at a time: a comparison of many cases runs to hundreds of
// megabytes. False when the sink refused a piece.
bool WriteComparisonJson(std::span<const StudyCase> cases, const Comparison& comparison, const io::PieceSink& sink);

} // namespace korva::study
