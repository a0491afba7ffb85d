#pragma once
// The keys of the analysis JSON that follow the engine's results: how close the concepts lie, the
// hints on the solution and the share of the variance each factor takes.

#include "analysis/CaseRecord.h"
#include "analysis/SolutionChecks.h"

#include <array>
#include <string>
#include <vector>

namespace korva::io {

// Appends, as the last keys of the object: conceptDistances (n rows of n, D of every two concepts,
// the diagonal 0), clusters (the joins of average linkage in order, each {"a", "b", "height"}, a and b
// 1-based concept numbers or n + k for the group of the k-th join), warnings (each {"code",
// "message"}, in the order of the codes; empty when there is none) and varianceShare (five numbers).
void AppendSolutionJson(std::string& out, const responce& record, const std::vector<SolutionWarning>& warnings,
                        const std::array<double, 5>& varianceShare);

} // namespace korva::io
