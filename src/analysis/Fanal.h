#pragma once
// The factor analysis engine: scale statistics, the correlation matrix, five principal factors by
// power iteration with deflation, and factor scores of the concepts on the first three factors.
//
// Analyse is a pure function: a case record in, one AnalysisResult out, its working arrays its own, so
// that any number of cases can be analysed at once on any threads. RunAnalysis, which the windows know,
// runs the same stages in the module's working arrays and copies the result into the module-level
// arrays that the windows read. The stages run in this order:
//   ComputeCorrelations -> ExtractFactors (EstimateCommunalities, PrepareExtraction, PowerIterate x 5)
//   -> EstimateFactorScores (StandardizeRatings, InvertMatrix, ComputeScoreCoefs, ComputeFactorScores)
// Indices are 1-based; m is the number of scales and n the number of concepts of the case.
//
// What a failed run leaves in an AnalysisResult (entries past m and n are always 0):
// - refused counts: nothing but the status;
// - ZeroProduct or IterationCap in factor f: ScaleStats, RFull and factors 1..f-1 are complete,
//   Eigenvalues[f..5] and Loadings rows f..6 (communalities included) are 0, no scores;
// - Singular or Overflow: correlations and factors are complete, no scores.
// What RunAnalysis leaves in the module arrays: the same, except that entries a run does not compute
// keep what they held (the scores of the last successful run after Singular or Overflow, everything after
// a refusal); after an overflow in the inversion RMatrix and RInverse are zero over 1..m.
// No failure path writes a NaN or an infinity anywhere.

#include "analysis/CaseRecord.h"
#include "analysis/FixedArray.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korva::Fanal {

inline constexpr int MaxScales = korva::MaxScales;
inline constexpr int MaxConcepts = korva::MaxConcepts;
inline constexpr int FactorCount = 5;                  // factors extracted
inline constexpr int ScoredFactors = 3;                // factors that get score coefficients and scores
inline constexpr int CommunalityRow = 6;               // Loadings[6][i] is the communality h^2 of scale i
inline constexpr int MinScales = 3;                    // below this the extraction divides 0 by 0 (two-scale cases)
inline constexpr int MinConcepts = 2;                  // the standard deviation divides by n - 1
inline constexpr long DefaultIterationCap = 1'000'000; // per factor; no run ending by the stop rules comes near it

using Vector = korva::Array1<double, MaxScales>;

// One of the 40 x 40 blocks: the module's four exist from start-up to exit, and every analysis by
// Analyse makes three of its own. Row-major: [i][j] is element (i - 1) * 40 + (j - 1) of the block.
// Indexing a block that does not exist is a programming error.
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

using ScaleStatArray = korva::Array1<ScaleStat, MaxScales>;
using CorrelationMatrix = korva::Matrix1<double, MaxScales, MaxScales>;       // [scale][scale]
using LoadingMatrix = korva::Matrix1<double, CommunalityRow, MaxScales>;      // [factor][scale], row 6 = h^2
using EigenvalueArray = korva::Array1<double, FactorCount>;                   // [factor]
using ScoreCoefMatrix = korva::Matrix1<double, MaxScales, ScoredFactors>;     // [scale][factor]
using FactorScoreMatrix = korva::Matrix1<double, MaxConcepts, ScoredFactors>; // [concept][factor]
using FactorRunArray = korva::Array1<FactorRun, FactorCount>;
using ScaleOrderArray = korva::Array1<std::uint8_t, MaxScales>;

// What one analysis found: a plain value, to be kept, copied and passed to whoever shows it. Which
// parts are filled depends on the status (see the top of this file); the rest is 0.
struct AnalysisResult {
    AnalysisStatus status = AnalysisStatus::NotRun;
    int scaleCount = 0;   // m and n of the analysed case, as the record gave them (a refused count may
    int conceptCount = 0; // lie outside 1..40)
    ScaleStatArray ScaleStats{};
    CorrelationMatrix RFull{}; // unit diagonal
    EigenvalueArray Eigenvalues{};
    LoadingMatrix Loadings{};
    ScoreCoefMatrix ScoreCoefs{};
    FactorScoreMatrix FactorScores{};
    FactorRunArray factorRuns{}; // entries past a failure are empty

    // The factor scores exist.
    bool Successful() const { return status == AnalysisStatus::Successful; }
    // Statistics, correlations and all five factors exist (the scores perhaps not).
    bool FactorsComplete() const {
        return status == AnalysisStatus::Successful || status == AnalysisStatus::Singular ||
               status == AnalysisStatus::Overflow;
    }
};

// The working arrays of one analysis: RMatrix, reduced by each factor and then inverted in place, its
// inverse, the standardised ratings and the four vectors of the power iteration.
struct Workspace {
    MatrixBlock RMatrix;
    MatrixBlock RInverse;
    MatrixBlock ZScores;
    Vector PowerVec;
    Vector ProductVec;
    Vector NextVec;
    Vector DiffVec;

    void create(); // creates the three blocks that do not exist yet
};

// Called after every power iteration with the factor, the iteration number (from 1) and its change,
// while the workspace's vectors hold that iteration's values.
using IterationObserver = std::function<void(int factor, long iteration, double diff, const Workspace& work)>;

// How one analysis runs; the defaults are the program's.
struct AnalysisOptions {
    long iterationCap = DefaultIterationCap; // per factor
    IterationObserver observer;              // for tests; none by default
};

// --- Entry ----------------------------------------------------------------------------------------
// Analyses the case with working arrays of its own. Reentrant: reads nothing but its arguments and
// writes nothing but its result.
AnalysisResult Analyse(const korva::responce& caseData, const AnalysisOptions& options = {});
// Whether the engine takes the case's counts: Successful, or the refusal it would give before any
// arithmetic.
AnalysisStatus CheckCounts(const korva::responce& caseData);
// A German sentence for the user, UTF-8; empty for NotRun and Successful. The main window words the
// singular-matrix warning itself; this text is for other callers such as the command line.
std::string StatusMessage(AnalysisStatus status);

// --- Module-level state, for the windows ----------------------------------------------------------
// The working arrays (RMatrix, RInverse, ZScores and the four vectors) are those of the module's
// workspace, in which RunAnalysis computes.
extern MatrixBlock& RMatrix;  // [scale][scale] working matrix: reduced, deflated, then inverted in place
extern MatrixBlock RFull;     // [scale][scale] correlations with unit diagonal
extern MatrixBlock& RInverse; // [scale][scale] inverse of the residual matrix with unit diagonal
extern MatrixBlock& ZScores;  // [concept][scale] standardised ratings
extern ScaleStatArray ScaleStats;
extern LoadingMatrix Loadings; // [factor][scale], row 6 = h^2
extern EigenvalueArray Eigenvalues;
extern ScoreCoefMatrix ScoreCoefs;     // [scale][factor]
extern FactorScoreMatrix FactorScores; // [concept][factor]
extern Vector& PowerVec;
extern Vector& ProductVec;
extern Vector& NextVec; // after a run: loadings of factor 5; the factor-space chart borrows it afterwards
extern Vector& DiffVec;
extern ScaleOrderArray ScaleOrder; // filled and read only by the factor-space chart

// Creates the four matrix blocks (start-up). Existing blocks are kept.
void CreateState();
// Releases the four matrix blocks (exit command). Safe to call twice.
void ReleaseState();
// For tests: zeroes every array, the blocks that exist, the status and the run records, as at start-up.
void ResetState();
bool StateExists();

// Runs the three stages on the case in the module's workspace and puts the result into the module
// arrays (StoreResult). True when the factor scores were computed; on false LastStatus() says why.
// Creates the matrix blocks if they do not exist yet.
bool RunAnalysis(const korva::responce& caseData);
// Copies a result into the module arrays as RunAnalysis leaves them: only the entries over its counts
// that the run computed (see the top of this file).
void StoreResult(const AnalysisResult& result);
// The module arrays as a value: what the windows show, for code that takes a result (the report).
AnalysisResult StoredResult();
AnalysisStatus LastStatus();
// The iteration records of the five factors of the last run (entries past a failure are empty).
const FactorRunArray& LastFactorRuns();

// --- Stages, callable one by one for tests --------------------------------------------------------
// One analysis under way: the workspace it computes in, the result it fills and how it runs.
struct AnalysisRun {
    Workspace& work;
    AnalysisResult& result;
    const AnalysisOptions& options;
    int factor = 1; // the factor whose iteration PowerIterate records
};

void ComputeCorrelations(AnalysisRun& run, const korva::responce& caseData, int n, int m);
AnalysisStatus ExtractFactors(AnalysisRun& run, int m);
void EstimateCommunalities(AnalysisRun& run, int m);
void PrepareExtraction(AnalysisRun& run, int m);
AnalysisStatus PowerIterate(AnalysisRun& run, int m); // one factor; records into run.factor's entry
AnalysisStatus EstimateFactorScores(AnalysisRun& run, const korva::responce& caseData, int n, int m);
void StandardizeRatings(AnalysisRun& run, const korva::responce& caseData, int n, int m);
AnalysisStatus InvertMatrix(AnalysisRun& run, int m);
void ComputeScoreCoefs(AnalysisRun& run, int m);
void ComputeFactorScores(AnalysisRun& run, int n, int m);

} // namespace korva::Fanal
