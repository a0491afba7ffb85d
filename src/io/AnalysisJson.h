#pragma once
// The results of an analysis as one JSON object, for the command line and for export.

#include "analysis/CaseRecord.h"
#include "analysis/Fanal.h"

#include <string>

namespace korva::io {

// Keys, in this order: scales, concepts (texts), means, sds (per scale), correlations (m x m, unit
// diagonal), eigenvalues (5), loadings (5 rows of m: loadings[f-1][s-1]), communalities (m), success,
// factorScores (n rows of 3, or null without them), then the keys of io/SolutionJson.h. `result` is the
// analysis of `record`, its correlations and factors complete; success says whether it has the factor
// scores. Numbers are in the shortest form that reads back to the same double. Ends with a line break.
std::string AnalysisJson(const responce& record, const Fanal::AnalysisResult& result);

} // namespace korva::io
