#pragma once
// The hints on the solution and the variance shares of one analysis, from its result value.

#include "analysis/CaseRecord.h"
#include "analysis/Fanal.h"
#include "analysis/SolutionChecks.h"

#include <array>
#include <vector>

namespace korva::Fanal {

// CheckSolution of `record` with the eigenvalues and communalities of `result`, its analysis.
std::vector<korva::SolutionWarning> AnalysedSolutionWarnings(const korva::responce& record,
                                                             const AnalysisResult& result);
std::array<double, 5> AnalysedVarianceShares(const korva::responce& record, const AnalysisResult& result);

} // namespace korva::Fanal
