#pragma once
// The hints on the solution and the variance shares of the analysis the engine's arrays hold, for the
// windows that show those arrays.

#include "analysis/CaseRecord.h"
#include "analysis/SolutionChecks.h"

#include <array>
#include <vector>

namespace Fanal {

// CheckSolution of `record` with the eigenvalues and communalities of the last analysis, which must be
// that of `record`.
std::vector<korva::SolutionWarning> AnalysedSolutionWarnings(const korva::responce& record);
std::array<double, 5> AnalysedVarianceShares(const korva::responce& record);

} // namespace Fanal
