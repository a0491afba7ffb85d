/*
 * Computes means, correlations, factors and concept scores from one case's ratings, with Analyse
 * and RunAnalysis both going through RunStages. The working matrix RMatrix links the stages: it
 * starts as the correlations, each factor is subtracted from it, and what remains is inverted for
 * the scores, so the stages cannot be reordered or rerun singly on the same workspace. Results
 * gather in an AnalysisResult. For the module arrays, StoreResult then copies only what the status
 * says was computed, so older values can remain beside a newer status.
 */
#include "analysis/Fanal.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace korva::Fanal {

namespace {

// The module's workspace: RunAnalysis computes in it, so that the working arrays the windows share end
// as the specified stages leave them.
Workspace moduleWork;

// These four records describe the last stored result, a refused one included, while the arrays
// below may still belong to an earlier case.
AnalysisStatus status = AnalysisStatus::NotRun;
FactorRunArray factorRuns;
int lastScaleCount = 0;
int lastConceptCount = 0;

// Measured on vectors scaled so that their largest element is 1 in magnitude, so the limit is
// relative to that element and independent of the size of the eigenvalue.
constexpr double ChangeLimit = 0.001;
constexpr int RepeatLimit = 50; // stop when the repeat count exceeds this: the 51st equal change in a row

bool Finite(double value) {
    return std::isfinite(value);
}

} // namespace

// The references are aliases of moduleWork's members: what a stage writes during RunAnalysis is
// visible here at once, without a copy. RFull is a block of its own because the stages write the
// full correlations into the result, and StoreResult brings them over.
MatrixBlock& RMatrix = moduleWork.RMatrix;
MatrixBlock RFull;
MatrixBlock& RInverse = moduleWork.RInverse;
MatrixBlock& ZScores = moduleWork.ZScores;
ScaleStatArray ScaleStats;
LoadingMatrix Loadings;
EigenvalueArray Eigenvalues;
ScoreCoefMatrix ScoreCoefs;
FactorScoreMatrix FactorScores;
Vector& PowerVec = moduleWork.PowerVec;
Vector& ProductVec = moduleWork.ProductVec;
Vector& NextVec = moduleWork.NextVec;
Vector& DiffVec = moduleWork.DiffVec;
ScaleOrderArray ScaleOrder;

// --- State ----------------------------------------------------------------------------------------

void MatrixBlock::create() {
    if (!cells_) {
        cells_ = std::make_unique<Cells>();
    }
}

void MatrixBlock::release() {
    cells_.reset();
}

void MatrixBlock::clear() {
    if (cells_) {
        *cells_ = Cells{};
    }
}

void Workspace::create() {
    RMatrix.create();
    RInverse.create();
    ZScores.create();
}

void CreateState() {
    // The workspace covers three blocks only; RFull lies outside it and has to be made separately.
    moduleWork.create();
    RFull.create();
}

void ReleaseState() {
    RMatrix.release();
    RFull.release();
    RInverse.release();
    ZScores.release();
}

bool StateExists() {
    return RMatrix.exists() && RFull.exists() && RInverse.exists() && ZScores.exists();
}

void ResetState() {
    // Clearing keeps the blocks allocated and does not create absent ones, so StateExists gives
    // the same answer before and after.
    RMatrix.clear();
    RFull.clear();
    RInverse.clear();
    ZScores.clear();
    ScaleStats = {};
    Loadings = {};
    Eigenvalues = {};
    ScoreCoefs = {};
    FactorScores = {};
    PowerVec = {};
    ProductVec = {};
    NextVec = {};
    DiffVec = {};
    ScaleOrder = {};
    status = AnalysisStatus::NotRun;
    factorRuns = {};
    lastScaleCount = 0;
    lastConceptCount = 0;
}

AnalysisStatus LastStatus() {
    return status;
}
const FactorRunArray& LastFactorRuns() {
    return factorRuns;
}

std::string StatusMessage(AnalysisStatus s) {
    // The limits in these sentences (3, 2, 40 and 1.000.000) are written out and do not follow the
    // constants; a change to MinScales, MinConcepts, the maxima or the default cap needs a change
    // here too.
    switch (s) {
    case AnalysisStatus::NotRun:
    case AnalysisStatus::Successful:
        return {};
    case AnalysisStatus::Singular:
        return "Die Matrix der Daten ist singulär: Die Faktorenwerte der Begriffe lassen sich nicht ermitteln. "
               "Eigenwerte, Ladungen und Korrelationen sind vollständig.";
    case AnalysisStatus::Overflow:
        return "Bei der Inversion der Matrix der Daten sind die Werte übergelaufen: Die Faktorenwerte der Begriffe "
               "lassen sich nicht ermitteln. Eigenwerte, Ladungen und Korrelationen sind vollständig.";
    case AnalysisStatus::TooFewScales:
        return "Der Fall hat zu wenige Skalen: Die Faktorenanalyse braucht mindestens 3 Skalen.";
    case AnalysisStatus::TooFewConcepts:
        return "Der Fall hat zu wenige Begriffe: Die Faktorenanalyse braucht mindestens 2 Begriffe.";
    case AnalysisStatus::TooManyScales:
        return "Der Fall hat zu viele Skalen: Die Faktorenanalyse verarbeitet höchstens 40 Skalen.";
    case AnalysisStatus::TooManyConcepts:
        return "Der Fall hat zu viele Begriffe: Die Faktorenanalyse verarbeitet höchstens 40 Begriffe.";
    case AnalysisStatus::ZeroProduct:
        return "Die Faktorenanalyse ist abgebrochen: Die Matrix der Daten enthält keinen weiteren Faktor "
               "(zum Beispiel, weil keine Skala mit einer anderen korreliert). Es liegen keine Ergebnisse vor.";
    case AnalysisStatus::IterationCap:
        return "Die Faktorenanalyse ist abgebrochen: Die Berechnung eines Faktors ist nach 1.000.000 Schritten "
               "nicht zum Stillstand gekommen. Es liegen keine Ergebnisse vor.";
    }
    return {};
}

// --- Entry ----------------------------------------------------------------------------------------

namespace {

AnalysisStatus CountStatus(int n, int m) {
    // Scales are tested before concepts, so a case with 2 scales and 1 concept is reported as
    // TooFewScales. Counts equal to a limit are accepted.
    if (m < MinScales) {
        return AnalysisStatus::TooFewScales;
    }
    if (m > MaxScales) {
        return AnalysisStatus::TooManyScales;
    }
    if (n < MinConcepts) {
        return AnalysisStatus::TooFewConcepts;
    }
    if (n > MaxConcepts) {
        return AnalysisStatus::TooManyConcepts;
    }
    return AnalysisStatus::Successful;
}

} // namespace

AnalysisStatus CheckCounts(const korva::responce& caseData) {
    return CountStatus(caseData.ConceptCount, caseData.ScaleCount);
}

namespace {

// The three stages in `work`, filling `result`, which starts as a fresh value.
void RunStages(const korva::responce& caseData, const AnalysisOptions& options, Workspace& work,
               AnalysisResult& result) {
    const int n = caseData.ConceptCount;
    const int m = caseData.ScaleCount;
    result.scaleCount = m;
    result.conceptCount = n;
    result.status = CountStatus(n, m);
    if (result.status != AnalysisStatus::Successful) {
        return;
    }
    // Existing blocks keep the numbers of the previous case. That does no harm because each stage
    // writes its entries over 1..m and 1..n before a later one reads them.
    work.create();
    AnalysisRun run{work, result, options};
    ComputeCorrelations(run, caseData, n, m);
    // Extraction consumes the correlations in RMatrix; the result's RFull keeps them. If it stops
    // early, the return below leaves the scores of the fresh result at 0.
    result.status = ExtractFactors(run, m);
    if (result.status != AnalysisStatus::Successful) {
        return;
    }
    result.status = EstimateFactorScores(run, caseData, n, m);
}

} // namespace

AnalysisResult Analyse(const korva::responce& caseData, const AnalysisOptions& options) {
    AnalysisResult result;
    Workspace work; // its blocks are made only for a case the engine takes
    RunStages(caseData, options, work, result);
    return result;
}

bool RunAnalysis(const korva::responce& caseData) {
    // Nothing is allocated here: the stages compute in the module's blocks, made at start-up.
    AnalysisResult result;
    // RunStages makes the same check again; asking first means that a refused case creates no
    // blocks.
    if (CheckCounts(caseData) == AnalysisStatus::Successful) {
        CreateState();
    }
    RunStages(caseData, AnalysisOptions{}, moduleWork, result);
    StoreResult(result);
    return result.Successful();
}

void StoreResult(const AnalysisResult& result) {
    // The records are taken over before any return, so LastStatus and LastFactorRuns describe this
    // result even when no array is touched.
    status = result.status;
    factorRuns = result.factorRuns;
    lastScaleCount = result.scaleCount;
    lastConceptCount = result.conceptCount;
    // A refused case was never computed; a stopped extraction has its statistics and correlations.
    const bool computed = result.FactorsComplete() || result.status == AnalysisStatus::ZeroProduct ||
                          result.status == AnalysisStatus::IterationCap;
    if (!computed) {
        return;
    }
    // Results computed by RunStages are already within these ranges; the clamp keeps the loops
    // inside the arrays for a result put together elsewhere.
    const int m = std::clamp(result.scaleCount, 0, MaxScales);
    const int n = std::clamp(result.conceptCount, 0, MaxConcepts);
    // A result of Analyse can be stored before CreateState has been called, so the block may not
    // exist yet.
    RFull.create();
    // Only 1..m is written: after a case with 10 scales, one with 6 leaves entries 7 to 10 of the
    // older case in place. Readers must bound their loops by the stored counts.
    for (int i = 1; i <= m; ++i) {
        ScaleStats[i] = result.ScaleStats[i];
        for (int j = 1; j <= m; ++j) {
            RFull[i][j] = result.RFull[i][j];
        }
        for (int f = 1; f <= CommunalityRow; ++f) {
            Loadings[f][i] = result.Loadings[f][i];
        }
    }
    Eigenvalues = result.Eigenvalues;
    // Scores are replaced only by a full success, so after Singular or Overflow the arrays hold
    // new loadings beside the scores of an earlier case.
    if (!result.Successful()) {
        return;
    }
    for (int f = 1; f <= ScoredFactors; ++f) {
        for (int i = 1; i <= m; ++i) {
            ScoreCoefs[i][f] = result.ScoreCoefs[i][f];
        }
        for (int c = 1; c <= n; ++c) {
            FactorScores[c][f] = result.FactorScores[c][f];
        }
    }
}

AnalysisResult StoredResult() {
    AnalysisResult result;
    // The status belongs to the last run but the scores may be older, so a caller has to check
    // Successful() before using them and the counts before looping.
    result.status = status;
    result.scaleCount = lastScaleCount;
    result.conceptCount = lastConceptCount;
    result.ScaleStats = ScaleStats;
    // Without the block the value keeps its zero correlations, since indexing an absent block is
    // not allowed.
    if (RFull.exists()) {
        for (int i = 1; i <= MaxScales; ++i) {
            result.RFull[i] = RFull[i];
        }
    }
    result.Eigenvalues = Eigenvalues;
    result.Loadings = Loadings;
    result.ScoreCoefs = ScoreCoefs;
    result.FactorScores = FactorScores;
    result.factorRuns = factorRuns;
    return result;
}

// --- Scale statistics and correlations ------------------------------------------------------------

void ComputeCorrelations(AnalysisRun& run, const korva::responce& caseData, int n, int m) {
    // At least two concepts are needed because dn - 1 is a divisor below. A single scale is
    // accepted here, although RunStages asks for MinScales.
    assert(n >= MinConcepts && n <= MaxConcepts && m >= 1 && m <= MaxScales);
    const auto& ratings = caseData.Ratings;
    const double dn = n;

    // The sums of whole-number ratings are exact, so forming Sx and Sxx once per scale stores the same
    // values as forming them for every pair.
    korva::Array1<double, MaxScales> sum{};
    korva::Array1<double, MaxScales> sumSq{};
    korva::Array1<double, MaxScales> sd{};
    for (int s = 1; s <= m; ++s) {
        double sx = 0.0;
        double sxx = 0.0;
        for (int c = 1; c <= n; ++c) {
            const double x = ratings[c][s];
            sx += x;
            sxx += x * x;
        }
        sum[s] = sx;
        sumSq[s] = sxx;
        // Sum of squared deviations without a second pass. Ratings 20, 40, 60 give sx = 120 and
        // sxx = 5600, so ss = 5600 - 14400 / 3 = 800 and sd = sqrt(800 / 2) = 20. Equal
        // whole-number ratings give exactly 0, on which the comparisons of sd with 0.0 rely.
        const double ss = sxx - sx * sx / dn;
        sd[s] = std::sqrt(ss / (dn - 1.0));
    }

    // Each pair is computed once and stored in both triangles, which makes the matrix exactly
    // symmetric.
    for (int i = 1; i <= m - 1; ++i) {
        for (int j = i + 1; j <= m; ++j) {
            double sxy = 0.0;
            for (int c = 1; c <= n; ++c) {
                sxy += static_cast<double>(ratings[c][i]) * static_cast<double>(ratings[c][j]);
            }
            // A scale rated the same for every concept has sd 0 and would give 0 / 0; it gets
            // correlation 0 with the others instead. Otherwise, for 20, 40, 60 against 10, 20, 30:
            // sxy = 2800, the numerator is 2800 - 120 * 60 / 3 = 400, the divisor 20 * 10 * 2 =
            // 400, and r = 1.
            const double sdProduct = sd[i] * sd[j];
            double r = 0.0;
            if (sdProduct != 0.0) {
                r = (sxy - sum[i] * sum[j] / dn) / (sdProduct * (dn - 1.0));
            }
            run.work.RMatrix[i][j] = r;
            run.work.RMatrix[j][i] = r;
            run.result.RFull[i][j] = r;
            run.result.RFull[j][i] = r;
        }
    }
    for (int s = 1; s <= m; ++s) {
        run.result.ScaleStats[s].mean = sum[s] / dn;
        run.result.ScaleStats[s].sd = sd[s];
        // The working diagonal starts at 0 so that EstimateCommunalities, which searches the whole
        // row, does not find a scale's correlation with itself.
        run.work.RMatrix[s][s] = 0.0;
        run.result.RFull[s][s] = 1.0;
    }
}

// --- Principal-factor extraction ------------------------------------------------------------------

void EstimateCommunalities(AnalysisRun& run, int m) {
    // The estimate for a scale is its strongest correlation by magnitude: a row 0, 0.3, -0.8 puts
    // 0.8 on the diagonal. Only the diagonal changes, so the order of the rows does not matter.
    for (int i = 1; i <= m; ++i) {
        double largest = 0.0;
        for (int j = 1; j <= m; ++j) {
            const double a = std::fabs(run.work.RMatrix[i][j]);
            if (a > largest) {
                largest = a;
            }
        }
        run.work.RMatrix[i][i] = largest;
    }
}

void PrepareExtraction(AnalysisRun& run, int m) {
    // Zeroing everything first means that a stop in factor f leaves zeros, not leftovers, for f
    // and the factors after it.
    for (int f = 1; f <= FactorCount; ++f) {
        run.result.Eigenvalues[f] = 0.0;
    }
    for (int f = 1; f <= CommunalityRow; ++f) {
        for (int i = 1; i <= m; ++i) {
            run.result.Loadings[f][i] = 0.0;
        }
    }
    // The row sums are the matrix times a vector of ones, the start of the iteration for factor 1.
    // Later factors start from the ProductVec that the factor before them left.
    for (int i = 1; i <= m; ++i) {
        double rowSum = 0.0;
        for (int j = 1; j <= m; ++j) {
            rowSum += run.work.RMatrix[i][j];
        }
        run.work.ProductVec[i] = rowSum;
    }
}

namespace {

// Gives 0 for an all-zero vector, which callers test for. Entries past m are ignored because they
// may stem from a larger case.
double LargestMagnitude(const Vector& v, int m) {
    double largest = 0.0;
    for (int i = 1; i <= m; ++i) {
        const double a = std::fabs(v[i]);
        if (a > largest) {
            largest = a;
        }
    }
    return largest;
}

} // namespace

// Multiplies a vector by RMatrix and rescales it until its direction settles. On success PowerVec
// has a largest element of magnitude 1 and ProductVec is its unscaled product with RMatrix;
// ExtractFactors needs both in this state. run.factor must be within 1..FactorCount.
AnalysisStatus PowerIterate(AnalysisRun& run, int m) {
    FactorRun& record = run.result.factorRuns[run.factor];
    record = FactorRun{};
    double prevDiff = 0.0;
    int repeatCount = 0;
    for (;;) {
        // Tested before counting, so a cap of 3 allows three full iterations and the record then
        // says 3.
        if (record.iterations >= run.options.iterationCap) {
            return AnalysisStatus::IterationCap;
        }
        // An iteration that ends in ZeroProduct is counted as well, while lastDiff still holds the
        // change of the one before it.
        ++record.iterations;

        double big = LargestMagnitude(run.work.ProductVec, m);
        // An all-zero product has no direction to scale: stop before dividing 0 by 0.
        if (big == 0.0) {
            return AnalysisStatus::ZeroProduct;
        }
        for (int i = 1; i <= m; ++i) {
            run.work.PowerVec[i] = run.work.ProductVec[i] / big;
        }

        big = 0.0;
        for (int i = 1; i <= m; ++i) {
            const auto& row = run.work.RMatrix[i];
            double product = 0.0;
            for (int j = 1; j <= m; ++j) {
                product += row[j] * run.work.PowerVec[j];
            }
            run.work.ProductVec[i] = product;
            const double a = std::fabs(product);
            if (a > big) {
                big = a;
            }
        }
        // Catches a matrix that sends PowerVec to zero, as when no correlation is left after
        // deflation. Within ExtractFactors the test above can only meet the row sums of
        // PrepareExtraction, since later products have passed this one.
        if (big == 0.0) {
            return AnalysisStatus::ZeroProduct;
        }

        // The divisor is a magnitude, so signs survive the scaling, and a vector that flips its
        // sign shows a change of 2 in its largest element.
        for (int i = 1; i <= m; ++i) {
            run.work.NextVec[i] = run.work.ProductVec[i] / big;
            run.work.DiffVec[i] = run.work.NextVec[i] - run.work.PowerVec[i];
        }
        const double diff = LargestMagnitude(run.work.DiffVec, m);
        record.lastDiff = diff;

        // The comparison is exact. If the change is 2 in every iteration, the first sets prevDiff,
        // iterations 2 to 52 raise the count to 51, and the loop stops at iteration 52. One
        // differing value starts the count again.
        if (diff == prevDiff) {
            ++repeatCount;
        } else {
            repeatCount = 0;
            prevDiff = diff;
        }
        // Called ahead of the stop rules so that the observer also sees the final iteration.
        if (run.options.observer) {
            run.options.observer(run.factor, record.iterations, diff, run.work);
        }
        // The two rules cannot hold together: a change below ChangeLimit ends the loop as soon as
        // it appears, so one that has repeated this often is at least that large.
        if (repeatCount > RepeatLimit) {
            record.stop = StopRule::Repeat;
            return AnalysisStatus::Successful;
        }
        if (diff < ChangeLimit) {
            record.stop = StopRule::SmallChange;
            return AnalysisStatus::Successful;
        }
    }
}

AnalysisStatus ExtractFactors(AnalysisRun& run, int m) {
    // The communalities must be on the diagonal before PrepareExtraction forms the row sums, which
    // include it.
    EstimateCommunalities(run, m);
    PrepareExtraction(run, m);
    for (int f = 1; f <= FactorCount; ++f) {
        run.factor = f;
        const AnalysisStatus iterated = PowerIterate(run, m);
        if (iterated != AnalysisStatus::Successful) {
            return iterated;
        }

        // PowerVec's largest element has magnitude 1, so the largest element of its product with
        // the matrix is the eigenvalue estimate.
        const double lambda = LargestMagnitude(run.work.ProductVec, m);
        run.result.Eigenvalues[f] = lambda;
        const double s = std::sqrt(lambda);
        double sumSq = 0.0;
        for (int i = 1; i <= m; ++i) {
            sumSq += run.work.PowerVec[i] * run.work.PowerVec[i];
        }
        const double norm = std::sqrt(sumSq); // at least 1: the largest element of PowerVec is +-1
        // The vectors are reused: DiffVec becomes the unit vector and NextVec the loadings, whose
        // squares sum to lambda. With lambda 0.25 and PowerVec (1, 0.75, 0) the norm is 1.25, the
        // unit vector (0.8, 0.6, 0) and the loadings (0.4, 0.3, 0), with 0.16 + 0.09 = 0.25.
        for (int i = 1; i <= m; ++i) {
            run.work.DiffVec[i] = run.work.PowerVec[i] / norm;
            run.work.NextVec[i] = s * run.work.DiffVec[i];
            run.result.Loadings[f][i] = run.work.NextVec[i];
        }

        // Takes the factor's share out of every entry, diagonal included, so that the next
        // iteration finds another factor: loadings 0.4 and 0.3 turn an entry of 0.5 into 0.38.
        // This also runs after the last factor, because InvertMatrix works on the final residual.
        for (int i = 1; i <= m; ++i) {
            auto& row = run.work.RMatrix[i];
            const double li = run.work.NextVec[i];
            for (int j = 1; j <= m; ++j) {
                row[j] = row[j] - li * run.work.NextVec[j];
            }
        }
    }
    // A scale's communality is the sum of its squared loadings over all five factors, so it is
    // written only once none of them has failed.
    for (int i = 1; i <= m; ++i) {
        double h2 = 0.0;
        for (int f = 1; f <= FactorCount; ++f) {
            h2 += run.result.Loadings[f][i] * run.result.Loadings[f][i];
        }
        run.result.Loadings[CommunalityRow][i] = h2;
    }
    return AnalysisStatus::Successful;
}

// --- Factor scores --------------------------------------------------------------------------------

void StandardizeRatings(AnalysisRun& run, const korva::responce& caseData, int n, int m) {
    // ZScores is indexed by concept first but has MaxScales rows, so MaxConcepts must not exceed
    // MaxScales.
    for (int s = 1; s <= m; ++s) {
        const ScaleStat stat = run.result.ScaleStats[s];
        for (int c = 1; c <= n; ++c) {
            // The same exact test as for the correlations: a constant scale gets 0 and adds
            // nothing to a score. Otherwise a rating of 60 with mean 40 and sd 20 becomes 1.
            if (stat.sd != 0.0) {
                run.work.ZScores[c][s] = (caseData.Ratings[c][s] - stat.mean) / stat.sd;
            } else {
                run.work.ZScores[c][s] = 0.0;
            }
        }
    }
}

namespace {

bool InversionFinite(const Workspace& work, int m) {
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= m; ++j) {
            if (!Finite(work.RMatrix[i][j]) || !Finite(work.RInverse[i][j])) {
                return false;
            }
        }
    }
    return true;
}

// Once an entry has overflowed, every later step keeps some entry non-finite (inf and NaN never turn
// finite again under subtraction, and a non-finite pivot leaves NaN in its own place), so one scan
// at the end finds any overflow along the way.
AnalysisStatus FinishInversion(Workspace& work, int m, AnalysisStatus outcome) {
    // Overflow takes precedence over the outcome passed in: a matrix found singular after its
    // entries overflowed is reported as Overflow, and both matrices are zeroed.
    if (InversionFinite(work, m)) {
        return outcome;
    }
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= m; ++j) {
            work.RMatrix[i][j] = 0.0;
            work.RInverse[i][j] = 0.0;
        }
    }
    return AnalysisStatus::Overflow;
}

} // namespace

AnalysisStatus InvertMatrix(AnalysisRun& run, int m) {
    // Gauss-Jordan elimination: the row operations that turn RMatrix into the identity turn
    // RInverse from the identity into the inverse. The diagonal of 1 replaces what deflation left
    // of the communalities, so the residual itself is lost here.
    for (int k = 1; k <= m; ++k) {
        for (int j = 1; j <= m; ++j) {
            run.work.RInverse[k][j] = 0.0;
        }
        run.work.RInverse[k][k] = 1.0;
        run.work.RMatrix[k][k] = 1.0;
    }

    for (int k = 1; k <= m; ++k) {
        // Any pivot that is not exactly zero is taken: the singularity rule has no tolerance.
        int p = k;
        // The search begins at row k because the rows above already hold the pivots of earlier
        // columns. The first non-zero entry is used, not the largest.
        while (p <= m && run.work.RMatrix[p][k] == 0.0) {
            ++p;
        }
        if (p > m) {
            return FinishInversion(run.work, m, AnalysisStatus::Singular);
        }
        if (p != k) {
            // Both matrices swap whole rows, so RInverse follows the exchange and no reordering is
            // needed at the end.
            for (int c = 1; c <= m; ++c) {
                std::swap(run.work.RMatrix[p][c], run.work.RMatrix[k][c]);
                std::swap(run.work.RInverse[p][c], run.work.RInverse[k][c]);
            }
        }

        // Kept as a copy because the loop overwrites the pivot's own cell with 1; reading it from
        // the row would leave the columns after k undivided.
        const double pivot = run.work.RMatrix[k][k];
        auto& pivotRow = run.work.RMatrix[k];
        auto& pivotInverseRow = run.work.RInverse[k];
        for (int c = 1; c <= m; ++c) {
            pivotRow[c] = pivotRow[c] / pivot;
            pivotInverseRow[c] = pivotInverseRow[c] / pivot;
        }

        for (int r = 1; r <= m; ++r) {
            if (r == k) {
                continue;
            }
            auto& row = run.work.RMatrix[r];
            auto& inverseRow = run.work.RInverse[r];
            // Copied for the same reason: the cell becomes 0 when c reaches k. With pivot row (1,
            // 3), a row (2, 5) and factor 2 become (0, -1).
            const double factor = row[k];
            for (int c = 1; c <= m; ++c) {
                row[c] = row[c] - pivotRow[c] * factor;
                inverseRow[c] = inverseRow[c] - pivotInverseRow[c] * factor;
            }
        }
    }
    return FinishInversion(run.work, m, AnalysisStatus::Successful);
}

void ComputeScoreCoefs(AnalysisRun& run, int m) {
    // Each coefficient is the factor's loadings multiplied by one column of the inverse, so
    // InvertMatrix must have succeeded. The indices turn round: loadings are [factor][scale],
    // coefficients [scale][factor].
    for (int f = 1; f <= ScoredFactors; ++f) {
        for (int i = 1; i <= m; ++i) {
            double coef = 0.0;
            for (int j = 1; j <= m; ++j) {
                coef += run.result.Loadings[f][j] * run.work.RInverse[j][i];
            }
            run.result.ScoreCoefs[i][f] = coef;
        }
    }
}

void ComputeFactorScores(AnalysisRun& run, int n, int m) {
    // A score is the weighted sum of the concept's standardised ratings: 1 and -0.5 with
    // coefficients 0.4 and 0.2 give 0.4 - 0.1 = 0.3.
    for (int f = 1; f <= ScoredFactors; ++f) {
        for (int c = 1; c <= n; ++c) {
            double score = 0.0;
            for (int s = 1; s <= m; ++s) {
                score += run.work.ZScores[c][s] * run.result.ScoreCoefs[s][f];
            }
            run.result.FactorScores[c][f] = score;
        }
    }
}

AnalysisStatus EstimateFactorScores(AnalysisRun& run, const korva::responce& caseData, int n, int m) {
    StandardizeRatings(run, caseData, n, m);
    const AnalysisStatus inverted = InvertMatrix(run, m);
    // After a failed inversion RInverse is no usable inverse, so no coefficients are formed and
    // the result's scores stay untouched.
    if (inverted != AnalysisStatus::Successful) {
        return inverted;
    }

    // A finite but huge inverse can still overflow in the sums below; then the scores are taken back,
    // and the module arrays keep those of the last successful case, as after a singular matrix.
    const auto previousCoefs = run.result.ScoreCoefs;
    const auto previousScores = run.result.FactorScores;
    ComputeScoreCoefs(run, m);
    ComputeFactorScores(run, n, m);
    bool finite = true;
    for (int f = 1; f <= ScoredFactors; ++f) {
        for (int i = 1; i <= m; ++i) {
            finite = finite && Finite(run.result.ScoreCoefs[i][f]);
        }
        for (int c = 1; c <= n; ++c) {
            finite = finite && Finite(run.result.FactorScores[c][f]);
        }
    }
    if (!finite) {
        // When called from RunStages these copies are the zeros of a fresh result, so an overflow
        // here leaves the result without scores but with its factors.
        run.result.ScoreCoefs = previousCoefs;
        run.result.FactorScores = previousScores;
        return AnalysisStatus::Overflow;
    }
    return AnalysisStatus::Successful;
}

} // namespace korva::Fanal
