#include "analysis/Fanal.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace Fanal {

MatrixBlock RMatrix;
MatrixBlock RFull;
MatrixBlock RInverse;
MatrixBlock ZScores;
korva::Array1<ScaleStat, MaxScales> ScaleStats;
korva::Matrix1<double, CommunalityRow, MaxScales> Loadings;
korva::Array1<double, FactorCount> Eigenvalues;
korva::Matrix1<double, MaxScales, ScoredFactors> ScoreCoefs;
korva::Matrix1<double, MaxConcepts, ScoredFactors> FactorScores;
Vector PowerVec;
Vector ProductVec;
Vector NextVec;
Vector DiffVec;
korva::Array1<std::uint8_t, MaxScales> ScaleOrder;

namespace {

AnalysisStatus status = AnalysisStatus::NotRun;
korva::Array1<FactorRun, FactorCount> factorRuns;
int currentFactor = 1; // the factor whose run PowerIterate records
long iterationCap = DefaultIterationCap;
IterationObserver observer = nullptr;

constexpr double ChangeLimit = 0.001;
constexpr int RepeatLimit = 50; // stop when the repeat count exceeds this: the 51st equal change in a row

bool Finite(double value) {
    return std::isfinite(value);
}

} // namespace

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

void CreateState() {
    RMatrix.create();
    RFull.create();
    RInverse.create();
    ZScores.create();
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
    currentFactor = 1;
    iterationCap = DefaultIterationCap;
    observer = nullptr;
}

AnalysisStatus LastStatus() {
    return status;
}
const korva::Array1<FactorRun, FactorCount>& LastFactorRuns() {
    return factorRuns;
}

void SetIterationCap(long cap) {
    iterationCap = cap;
}
long CurrentIterationCap() {
    return iterationCap;
}
void SetIterationObserver(IterationObserver newObserver) {
    observer = newObserver;
}

std::string StatusMessage(AnalysisStatus s) {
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

bool RunAnalysis(const korva::responce& caseData) {
    const int n = caseData.ConceptCount;
    const int m = caseData.ScaleCount;
    factorRuns = {};
    status = CountStatus(n, m);
    if (status != AnalysisStatus::Successful) {
        return false;
    }
    CreateState();
    ComputeCorrelations(caseData, n, m);
    status = ExtractFactors(m);
    if (status != AnalysisStatus::Successful) {
        return false;
    }
    status = EstimateFactorScores(caseData, n, m);
    return status == AnalysisStatus::Successful;
}

// --- Scale statistics and correlations ------------------------------------------------------------

void ComputeCorrelations(const korva::responce& caseData, int n, int m) {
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
        const double ss = sxx - sx * sx / dn;
        sd[s] = std::sqrt(ss / (dn - 1.0));
    }

    for (int i = 1; i <= m - 1; ++i) {
        for (int j = i + 1; j <= m; ++j) {
            double sxy = 0.0;
            for (int c = 1; c <= n; ++c) {
                sxy += static_cast<double>(ratings[c][i]) * static_cast<double>(ratings[c][j]);
            }
            const double sdProduct = sd[i] * sd[j];
            double r = 0.0;
            if (sdProduct != 0.0) {
                r = (sxy - sum[i] * sum[j] / dn) / (sdProduct * (dn - 1.0));
            }
            RMatrix[i][j] = r;
            RMatrix[j][i] = r;
            RFull[i][j] = r;
            RFull[j][i] = r;
        }
    }
    for (int s = 1; s <= m; ++s) {
        ScaleStats[s].mean = sum[s] / dn;
        ScaleStats[s].sd = sd[s];
        RMatrix[s][s] = 0.0;
        RFull[s][s] = 1.0;
    }
}

// --- Principal-factor extraction ------------------------------------------------------------------

void EstimateCommunalities(int m) {
    for (int i = 1; i <= m; ++i) {
        double largest = 0.0;
        for (int j = 1; j <= m; ++j) {
            const double a = std::fabs(RMatrix[i][j]);
            if (a > largest) {
                largest = a;
            }
        }
        RMatrix[i][i] = largest;
    }
}

void PrepareExtraction(int m) {
    for (int f = 1; f <= FactorCount; ++f) {
        Eigenvalues[f] = 0.0;
    }
    for (int f = 1; f <= CommunalityRow; ++f) {
        for (int i = 1; i <= m; ++i) {
            Loadings[f][i] = 0.0;
        }
    }
    for (int i = 1; i <= m; ++i) {
        double rowSum = 0.0;
        for (int j = 1; j <= m; ++j) {
            rowSum += RMatrix[i][j];
        }
        ProductVec[i] = rowSum;
    }
}

namespace {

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

AnalysisStatus PowerIterate(int m) {
    FactorRun& run = factorRuns[currentFactor];
    run = FactorRun{};
    double prevDiff = 0.0;
    int repeatCount = 0;
    for (;;) {
        if (run.iterations >= iterationCap) {
            return AnalysisStatus::IterationCap;
        }
        ++run.iterations;

        double big = LargestMagnitude(ProductVec, m);
        // An all-zero product has no direction to scale: stop before dividing 0 by 0.
        if (big == 0.0) {
            return AnalysisStatus::ZeroProduct;
        }
        for (int i = 1; i <= m; ++i) {
            PowerVec[i] = ProductVec[i] / big;
        }

        big = 0.0;
        for (int i = 1; i <= m; ++i) {
            const auto& row = RMatrix[i];
            double product = 0.0;
            for (int j = 1; j <= m; ++j) {
                product += row[j] * PowerVec[j];
            }
            ProductVec[i] = product;
            const double a = std::fabs(product);
            if (a > big) {
                big = a;
            }
        }
        if (big == 0.0) {
            return AnalysisStatus::ZeroProduct;
        }

        for (int i = 1; i <= m; ++i) {
            NextVec[i] = ProductVec[i] / big;
            DiffVec[i] = NextVec[i] - PowerVec[i];
        }
        const double diff = LargestMagnitude(DiffVec, m);
        run.lastDiff = diff;

        if (diff == prevDiff) {
            ++repeatCount;
        } else {
            repeatCount = 0;
            prevDiff = diff;
        }
        if (observer != nullptr) {
            observer(currentFactor, run.iterations, diff);
        }
        if (repeatCount > RepeatLimit) {
            run.stop = StopRule::Repeat;
            return AnalysisStatus::Successful;
        }
        if (diff < ChangeLimit) {
            run.stop = StopRule::SmallChange;
            return AnalysisStatus::Successful;
        }
    }
}

AnalysisStatus ExtractFactors(int m) {
    EstimateCommunalities(m);
    PrepareExtraction(m);
    for (int f = 1; f <= FactorCount; ++f) {
        currentFactor = f;
        const AnalysisStatus iterated = PowerIterate(m);
        if (iterated != AnalysisStatus::Successful) {
            return iterated;
        }

        const double lambda = LargestMagnitude(ProductVec, m);
        Eigenvalues[f] = lambda;
        const double s = std::sqrt(lambda);
        double sumSq = 0.0;
        for (int i = 1; i <= m; ++i) {
            sumSq += PowerVec[i] * PowerVec[i];
        }
        const double norm = std::sqrt(sumSq); // at least 1: the largest element of PowerVec is +-1
        for (int i = 1; i <= m; ++i) {
            DiffVec[i] = PowerVec[i] / norm;
            NextVec[i] = s * DiffVec[i];
            Loadings[f][i] = NextVec[i];
        }

        for (int i = 1; i <= m; ++i) {
            auto& row = RMatrix[i];
            const double li = NextVec[i];
            for (int j = 1; j <= m; ++j) {
                row[j] = row[j] - li * NextVec[j];
            }
        }
    }
    for (int i = 1; i <= m; ++i) {
        double h2 = 0.0;
        for (int f = 1; f <= FactorCount; ++f) {
            h2 += Loadings[f][i] * Loadings[f][i];
        }
        Loadings[CommunalityRow][i] = h2;
    }
    return AnalysisStatus::Successful;
}

// --- Factor scores --------------------------------------------------------------------------------

void StandardizeRatings(const korva::responce& caseData, int n, int m) {
    for (int s = 1; s <= m; ++s) {
        const ScaleStat stat = ScaleStats[s];
        for (int c = 1; c <= n; ++c) {
            if (stat.sd != 0.0) {
                ZScores[c][s] = (caseData.Ratings[c][s] - stat.mean) / stat.sd;
            } else {
                ZScores[c][s] = 0.0;
            }
        }
    }
}

namespace {

bool InversionFinite(int m) {
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= m; ++j) {
            if (!Finite(RMatrix[i][j]) || !Finite(RInverse[i][j])) {
                return false;
            }
        }
    }
    return true;
}

// Once an entry has overflowed, every later step keeps some entry non-finite (inf and NaN never turn
// finite again under subtraction, and a non-finite pivot leaves NaN in its own place), so one scan
// at the end finds any overflow along the way.
AnalysisStatus FinishInversion(int m, AnalysisStatus outcome) {
    if (InversionFinite(m)) {
        return outcome;
    }
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= m; ++j) {
            RMatrix[i][j] = 0.0;
            RInverse[i][j] = 0.0;
        }
    }
    return AnalysisStatus::Overflow;
}

} // namespace

AnalysisStatus InvertMatrix(int m) {
    for (int k = 1; k <= m; ++k) {
        for (int j = 1; j <= m; ++j) {
            RInverse[k][j] = 0.0;
        }
        RInverse[k][k] = 1.0;
        RMatrix[k][k] = 1.0;
    }

    for (int k = 1; k <= m; ++k) {
        // Any pivot that is not exactly zero is taken: the singularity rule has no tolerance.
        int p = k;
        while (p <= m && RMatrix[p][k] == 0.0) {
            ++p;
        }
        if (p > m) {
            return FinishInversion(m, AnalysisStatus::Singular);
        }
        if (p != k) {
            for (int c = 1; c <= m; ++c) {
                std::swap(RMatrix[p][c], RMatrix[k][c]);
                std::swap(RInverse[p][c], RInverse[k][c]);
            }
        }

        const double pivot = RMatrix[k][k];
        auto& pivotRow = RMatrix[k];
        auto& pivotInverseRow = RInverse[k];
        for (int c = 1; c <= m; ++c) {
            pivotRow[c] = pivotRow[c] / pivot;
            pivotInverseRow[c] = pivotInverseRow[c] / pivot;
        }

        for (int r = 1; r <= m; ++r) {
            if (r == k) {
                continue;
            }
            auto& row = RMatrix[r];
            auto& inverseRow = RInverse[r];
            const double factor = row[k];
            for (int c = 1; c <= m; ++c) {
                row[c] = row[c] - pivotRow[c] * factor;
                inverseRow[c] = inverseRow[c] - pivotInverseRow[c] * factor;
            }
        }
    }
    return FinishInversion(m, AnalysisStatus::Successful);
}

void ComputeScoreCoefs(int m) {
    for (int f = 1; f <= ScoredFactors; ++f) {
        for (int i = 1; i <= m; ++i) {
            double coef = 0.0;
            for (int j = 1; j <= m; ++j) {
                coef += Loadings[f][j] * RInverse[j][i];
            }
            ScoreCoefs[i][f] = coef;
        }
    }
}

void ComputeFactorScores(int n, int m) {
    for (int f = 1; f <= ScoredFactors; ++f) {
        for (int c = 1; c <= n; ++c) {
            double score = 0.0;
            for (int s = 1; s <= m; ++s) {
                score += ZScores[c][s] * ScoreCoefs[s][f];
            }
            FactorScores[c][f] = score;
        }
    }
}

AnalysisStatus EstimateFactorScores(const korva::responce& caseData, int n, int m) {
    StandardizeRatings(caseData, n, m);
    const AnalysisStatus inverted = InvertMatrix(m);
    if (inverted != AnalysisStatus::Successful) {
        return inverted;
    }

    // A finite but huge inverse can still overflow in the sums below; then the scores of the last
    // successful case stay, as they do after a singular matrix.
    const auto previousCoefs = ScoreCoefs;
    const auto previousScores = FactorScores;
    ComputeScoreCoefs(m);
    ComputeFactorScores(n, m);
    bool finite = true;
    for (int f = 1; f <= ScoredFactors; ++f) {
        for (int i = 1; i <= m; ++i) {
            finite = finite && Finite(ScoreCoefs[i][f]);
        }
        for (int c = 1; c <= n; ++c) {
            finite = finite && Finite(FactorScores[c][f]);
        }
    }
    if (!finite) {
        ScoreCoefs = previousCoefs;
        FactorScores = previousScores;
        return AnalysisStatus::Overflow;
    }
    return AnalysisStatus::Successful;
}

} // namespace Fanal
