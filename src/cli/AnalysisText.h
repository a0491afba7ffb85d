#pragma once
// The results of an analysis as readable text tables, numbers formatted as the tables window
// shows them (eigenvalues and correlations with 2 decimals, loadings and h^2 with 4, a point as
// decimal separator), then the scale means and deviations and the factor scores of the concepts.

#include "analysis/CaseRecord.h"
#include "analysis/Fanal.h"

#include <string>

namespace korva::cli {

// `result` is the analysis of `record`, its correlations and factors complete; the factor scores are
// shown when it has them.
std::string AnalysisText(const responce& record, const Fanal::AnalysisResult& result);

} // namespace korva::cli
