#pragma once
// The results of the last analysis as one JSON object, for the command line and for export.

#include "analysis/CaseRecord.h"

#include <string>

namespace korva {

// Keys, in this order: scales, concepts (texts), means, sds (per scale), correlations (m x m, unit
// diagonal), eigenvalues (5), loadings (5 rows of m: loadings[f-1][s-1]), communalities (m), success,
// factorScores (n rows of 3, or null when success is false), then the keys of io/SolutionJson.h. Reads the engine's
// arrays, which must hold the analysis of `record`: correlations and factors complete, factor scores only when
// `success`. Numbers are in the shortest form that reads back to the same double. Ends with a line break.
std::string AnalysisJson(const responce& record, bool success);

} // namespace korva
