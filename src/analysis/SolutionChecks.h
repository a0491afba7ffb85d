#pragma once
// When the five-factor solution of a case cannot be trusted as it stands: too few concepts or scales
// for five factors, communalities above 1 (Heywood cases), eigenvalues that rise again. The numbers
// stay as computed; these are hints for reading them. Also the share of the variance each factor takes.

#include <array>
#include <span>
#include <string>
#include <vector>

namespace korva {

enum class SolutionWarningCode {
    FewConcepts,       // fewer than six concepts: at most concepts - 1 factors
    FewScales,         // fewer than five scales: at most that many factors
    Heywood,           // a communality above 1
    EigenvaluesRising, // an eigenvalue greater than the one before it
};

struct SolutionWarning {
    SolutionWarningCode code;
    std::string message;      // plain German, UTF-8: what it means and what to do
    std::vector<int> numbers; // Heywood: the scales; EigenvaluesRising: the factors; else empty
};

// The code as the command line's JSON writes it: "fewConcepts", "fewScales", "heywood",
// "eigenvaluesRising".
const char* SolutionWarningName(SolutionWarningCode code);

// The warnings in the order of SolutionWarningCode, empty when there is none. `eigenvalues` are the
// five of the extraction in order; `communalities` the h² of scale s at [s - 1], `scaleNames` its text
// (for the message; may be shorter, then the scale goes by its number alone).
std::vector<SolutionWarning> CheckSolution(int concepts, int scales, std::span<const double> eigenvalues,
                                           std::span<const double> communalities,
                                           std::span<const std::string> scaleNames = {});

// The share of the variance of the scales that each factor takes: its eigenvalue over the number of
// scales (the variance of m standardised scales is m).
std::array<double, 5> VarianceShares(std::span<const double> eigenvalues, int scales);

} // namespace korva
