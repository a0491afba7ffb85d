#pragma once
// The results of the last analysis as readable text tables, numbers formatted as the tables window
// shows them (eigenvalues and correlations with 2 decimals, loadings and h^2 with 4, a point as
// decimal separator), then the scale means and deviations and the factor scores of the concepts.

#include "analysis/CaseRecord.h"

#include <string>

namespace korva::cli {

// Reads the engine's arrays, which must hold the analysis of `record`; the factor scores only when
// `success` is true.
std::string AnalysisText(const responce& record, bool success);

} // namespace korva::cli
