/*
 * Unpacks an analysis result into the plain containers that CheckSolution and VarianceShares take,
 * so that both judge the same eigenvalues in the same order. The result counts factors and scales
 * from 1, the containers from 0.
 */
#include "analysis/AnalysedSolution.h"

#include <algorithm>
#include <string>

namespace korva::Fanal {

namespace {

std::array<double, FactorCount> EigenvaluesInOrder(const AnalysisResult& result) {
    std::array<double, FactorCount> e{};
    for (int f = 1; f <= FactorCount; ++f) {
        e[static_cast<std::size_t>(f - 1)] = result.Eigenvalues[f];
    }
    return e;
}

} // namespace

std::vector<korva::SolutionWarning> AnalysedSolutionWarnings(const korva::responce& record,
                                                             const AnalysisResult& result) {
    // The count is a byte and could exceed the 40 scales the tables hold; the clamp keeps the loop
    // inside them.
    const int m = std::clamp<int>(record.ScaleCount, 0, MaxScales);
    std::vector<double> communalities;
    std::vector<std::string> names;
    for (int s = 1; s <= m; ++s) {
        communalities.push_back(result.Loadings[CommunalityRow][s]);
        names.push_back(record.ScaleNames[s]);
    }
    return korva::CheckSolution(record.ConceptCount, m, EigenvaluesInOrder(result), communalities, names);
}

std::array<double, 5> AnalysedVarianceShares(const korva::responce& record, const AnalysisResult& result) {
    return korva::VarianceShares(EigenvaluesInOrder(result), record.ScaleCount);
}

} // namespace korva::Fanal
