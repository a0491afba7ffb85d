#pragma once
// The factor analysis engine: scale statistics, the correlation matrix, five principal factors by
// power iteration with deflation, and factor scores of the concepts on the first three factors.
//
// Like the rest of the program's shared state, the engine works on module-level arrays that the views
// read directly after a successful run. The stages run in this order inside RunAnalysis:
//   ComputeCorrelations -> ExtractFactors (EstimateCommunalities, PrepareExtraction, PowerIterate x 5)
//   -> EstimateFactorScores (StandardizeRatings, InvertMatrix, ComputeScoreCoefs, ComputeFactorScores)
// Indices are 1-based; m is the number of scales and n the number of concepts of the case.
//
// What a failed run leaves behind (the caller shows results only when RunAnalysis returned true):
// - refused counts: nothing is touched;
// - ZeroProduct or IterationCap in factor f: ScaleStats, RFull and factors 1..f-1 are complete,
//   Eigenvalues[f..5], Loadings rows f..6 (communalities included) are 0, ZScores, ScoreCoefs and
//   FactorScores are untouched;
// - Singular or Overflow: correlations and factors are complete, ScoreCoefs and FactorScores keep the
//   values of the last successful run; after an overflow RMatrix and RInverse are zero over 1..m.
// No failure path writes a NaN or an infinity into any array.

#include "analysis/CaseRecord.h"
#include "analysis/FixedArray.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Fanal {

inline constexpr int MaxScales = korva::MaxScales;
inline constexpr int MaxConcepts = korva::MaxConcepts;
inline constexpr int FactorCount = 5;                  // factors extracted
inline constexpr int ScoredFactors = 3;                // factors that get score coefficients and scores
inline constexpr int CommunalityRow = 6;               // Loadings[6][i] is the communality h^2 of scale i
inline constexpr int MinScales = 3;                    // below this the extraction divides 0 by 0 (two-scale cases)
inline constexpr int MinConcepts = 2;                  // the standard deviation divides by n - 1
inline constexpr long DefaultIterationCap = 1'000'000; // per factor; no run ending by the stop rules comes near it

using Vector = korva::Array1<double, MaxScales>;

// One of the four 40 x 40 blocks that exist from start-up to exit. Row-major: [i][j] is element
// (i - 1) * 40 + (j - 1) of the block. Indexing a block that does not exist is a programming error.
class MatrixBlock {
public:
    using Row = korva::Array1<double, MaxScales>;
    using Cells = korva::Matrix1<double, MaxScales, MaxScales>;

    Row& operator[](int i) { return (*cells_)[i]; }
    const Row& operator[](int i) const { return (*cells_)[i]; }
    bool exists() const { return cells_ != nullptr; }
    void create();  // zero-filled; keeps an existing block as it is
    void release(); // harmless when the block does not exist
    void clear();   // zeroes an existing block

private:
    std::unique_ptr<Cells> cells_;
};

struct ScaleStat {
    double mean = 0.0;
    double sd = 0.0; // sample standard deviation (divisor n - 1)
};

enum class AnalysisStatus {
    NotRun,          // no analysis since start-up or the last ResetState
    Successful,      // every array holds a complete result, factor scores included
    Singular,        // the inversion found a column without a non-zero pivot
    Overflow,        // the inversion or the score coefficients overflowed
    TooFewScales,    // fewer than MinScales scales: refused before any arithmetic
    TooFewConcepts,  // fewer than MinConcepts concepts: refused before any arithmetic
    TooManyScales,   // more scales than the arrays hold: refused
    TooManyConcepts, // more concepts than the arrays hold: refused
    ZeroProduct,     // a power iteration met an all-zero product vector
    IterationCap,    // a power iteration reached the iteration cap without meeting a stop rule
};

// How the power iteration of one factor ended.
enum class StopRule {
    None,        // not run, or stopped by a failure
    SmallChange, // the largest change fell below 0.001
    Repeat,      // the change was the same 51 times in a row
};

struct FactorRun {
    long iterations = 0;
    double lastDiff = 0.0;
    StopRule stop = StopRule::None;
};

// --- Module-level state ---------------------------------------------------------------------------
extern MatrixBlock RMatrix;  // [scale][scale] working matrix: reduced, deflated, then inverted in place
extern MatrixBlock RFull;    // [scale][scale] correlations with unit diagonal
extern MatrixBlock RInverse; // [scale][scale] inverse of the residual matrix with unit diagonal
extern MatrixBlock ZScores;  // [concept][scale] standardised ratings
extern korva::Array1<ScaleStat, MaxScales> ScaleStats;
extern korva::Matrix1<double, CommunalityRow, MaxScales> Loadings; // [factor][scale], row 6 = h^2
extern korva::Array1<double, FactorCount> Eigenvalues;
extern korva::Matrix1<double, MaxScales, ScoredFactors> ScoreCoefs;     // [scale][factor]
extern korva::Matrix1<double, MaxConcepts, ScoredFactors> FactorScores; // [concept][factor]
extern Vector PowerVec;
extern Vector ProductVec;
extern Vector NextVec; // after a run: loadings of factor 5; the factor-space chart borrows it afterwards
extern Vector DiffVec;
extern korva::Array1<std::uint8_t, MaxScales> ScaleOrder; // filled and read only by the factor-space chart

// Creates the four matrix blocks (start-up). Existing blocks are kept.
void CreateState();
// Releases the four matrix blocks (exit command). Safe to call twice.
void ReleaseState();
// For tests: zeroes every array, the blocks that exist, the status, the run records, the iteration cap
// and the observer, as at start-up.
void ResetState();
bool StateExists();

// --- Entry ----------------------------------------------------------------------------------------
// Runs the three stages on the case. True when the factor scores were computed; on false LastStatus()
// says why. Creates the matrix blocks if they do not exist yet.
bool RunAnalysis(const korva::responce& caseData);
AnalysisStatus LastStatus();
// Whether RunAnalysis takes the case's counts: Successful, or the refusal it would give before any
// arithmetic. Changes no state, so that a case can be judged while the results of another are shown.
AnalysisStatus CheckCounts(const korva::responce& caseData);
// The iteration records of the five factors of the last run (entries past a failure are empty).
const korva::Array1<FactorRun, FactorCount>& LastFactorRuns();
// A German sentence for the user, UTF-8; empty for NotRun and Successful. The main window words the
// singular-matrix warning itself; this text is for other callers such as the command line.
std::string StatusMessage(AnalysisStatus status);

// --- Stages, callable one by one for tests --------------------------------------------------------
void ComputeCorrelations(const korva::responce& caseData, int n, int m);
AnalysisStatus ExtractFactors(int m);
void EstimateCommunalities(int m);
void PrepareExtraction(int m);
AnalysisStatus PowerIterate(int m); // one factor; records into the current factor's run
AnalysisStatus EstimateFactorScores(const korva::responce& caseData, int n, int m);
void StandardizeRatings(const korva::responce& caseData, int n, int m);
AnalysisStatus InvertMatrix(int m);
void ComputeScoreCoefs(int m);
void ComputeFactorScores(int n, int m);

// --- Test hooks -----------------------------------------------------------------------------------
// The cap on iterations per factor (DefaultIterationCap unless a test lowers it).
void SetIterationCap(long cap);
long CurrentIterationCap();
// Called after every power iteration with the factor, the iteration number (from 1) and its change,
// while PowerVec, ProductVec, NextVec and DiffVec hold that iteration's values.
using IterationObserver = void (*)(int factor, long iteration, double diff);
void SetIterationObserver(IterationObserver observer);

} // namespace Fanal
