#pragma once
// Helpers shared by the engine tests: building a case from rows of ratings, comparing with numbers
// printed to a given number of digits, scanning arrays for NaN and infinity, and the two fixtures: the
// stages in arrays of the test's own, and RunAnalysis in the module's.

#include "analysis/Fanal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace fanaltest {

namespace Fanal = korva::Fanal;

// One row per concept, one rating per scale.
inline std::unique_ptr<korva::responce> MakeCase(const std::vector<std::vector<int>>& rows) {
    auto record = std::make_unique<korva::responce>();
    record->ConceptCount = static_cast<std::uint8_t>(rows.size());
    record->ScaleCount = rows.empty() ? 0 : static_cast<std::uint8_t>(rows.front().size());
    for (std::size_t c = 0; c < rows.size(); ++c) {
        for (std::size_t s = 0; s < rows[c].size(); ++s) {
            record->Ratings[static_cast<int>(c + 1)][static_cast<int>(s + 1)] = static_cast<std::uint8_t>(rows[c][s]);
        }
    }
    return record;
}

// "printed" is a number as the text prints it ("0.796", "-2.44"); the value must round to it.
inline std::string Rounded(double value, const char* printed) {
    const char* point = std::strchr(printed, '.');
    const int decimals = point == nullptr ? 0 : static_cast<int>(std::strlen(point + 1));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}
#define EXPECT_PRINTED(value, printed) EXPECT_EQ(fanaltest::Rounded((value), (printed)), std::string(printed))

// Sets a working matrix to a symmetric matrix with a zero diagonal from its upper triangle, row by row.
inline void SetCorrelations(Fanal::MatrixBlock& matrix, int m, const std::vector<double>& upper) {
    auto it = upper.begin();
    for (int i = 1; i <= m; ++i) {
        matrix[i][i] = 0.0;
        for (int j = i + 1; j <= m; ++j) {
            matrix[i][j] = *it;
            matrix[j][i] = *it;
            ++it;
        }
    }
}

// Every entry of a 1-based array of arrays, the parts no case uses included.
template <typename Matrix> bool AllFinite(const Matrix& matrix, int rows, int columns) {
    for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= columns; ++j) {
            if (!std::isfinite(matrix[i][j])) {
                return false;
            }
        }
    }
    return true;
}
inline bool AllFinite(const Fanal::Vector& v) {
    for (double x : v) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    return true;
}
inline bool AllFinite(const Fanal::ScaleStatArray& stats) {
    for (const Fanal::ScaleStat& s : stats) {
        if (!std::isfinite(s.mean) || !std::isfinite(s.sd)) {
            return false;
        }
    }
    return true;
}

inline bool WorkFinite(const Fanal::Workspace& w) {
    return AllFinite(w.RMatrix, 40, 40) && AllFinite(w.RInverse, 40, 40) && AllFinite(w.ZScores, 40, 40) &&
           AllFinite(w.PowerVec) && AllFinite(w.ProductVec) && AllFinite(w.NextVec) && AllFinite(w.DiffVec);
}

inline bool ResultFinite(const Fanal::AnalysisResult& r) {
    bool eigenvalues = true;
    for (double e : r.Eigenvalues) {
        eigenvalues = eigenvalues && std::isfinite(e);
    }
    return eigenvalues && AllFinite(r.ScaleStats) && AllFinite(r.RFull, 40, 40) && AllFinite(r.Loadings, 6, 40) &&
           AllFinite(r.ScoreCoefs, 40, 3) && AllFinite(r.FactorScores, 40, 3);
}

// Every entry of every module array.
inline bool WholeStateFinite() {
    bool eigenvalues = true;
    for (double e : Fanal::Eigenvalues) {
        eigenvalues = eigenvalues && std::isfinite(e);
    }
    return eigenvalues && AllFinite(Fanal::RMatrix, 40, 40) && AllFinite(Fanal::RFull, 40, 40) &&
           AllFinite(Fanal::RInverse, 40, 40) && AllFinite(Fanal::ZScores, 40, 40) && AllFinite(Fanal::ScaleStats) &&
           AllFinite(Fanal::PowerVec) && AllFinite(Fanal::ProductVec) && AllFinite(Fanal::NextVec) &&
           AllFinite(Fanal::DiffVec) && AllFinite(Fanal::Loadings, 6, 40) && AllFinite(Fanal::ScoreCoefs, 40, 3) &&
           AllFinite(Fanal::FactorScores, 40, 3);
}

inline bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Two results bit for bit: status, counts, iteration records and every array over m scales and n
// concepts (all 40 unless given).
inline bool SameBits(const Fanal::AnalysisResult& a, const Fanal::AnalysisResult& b, int m = 40, int n = 40) {
    bool same = a.status == b.status && a.scaleCount == b.scaleCount && a.conceptCount == b.conceptCount;
    for (int f = 1; f <= Fanal::FactorCount; ++f) {
        same = same && SameBits(a.Eigenvalues[f], b.Eigenvalues[f]) &&
               a.factorRuns[f].iterations == b.factorRuns[f].iterations &&
               SameBits(a.factorRuns[f].lastDiff, b.factorRuns[f].lastDiff) &&
               a.factorRuns[f].stop == b.factorRuns[f].stop;
    }
    for (int i = 1; i <= m; ++i) {
        same = same && SameBits(a.ScaleStats[i].mean, b.ScaleStats[i].mean) &&
               SameBits(a.ScaleStats[i].sd, b.ScaleStats[i].sd);
        for (int j = 1; j <= m; ++j) {
            same = same && SameBits(a.RFull[i][j], b.RFull[i][j]);
        }
        for (int f = 1; f <= Fanal::CommunalityRow; ++f) {
            same = same && SameBits(a.Loadings[f][i], b.Loadings[f][i]);
        }
        for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
            same = same && SameBits(a.ScoreCoefs[i][f], b.ScoreCoefs[i][f]);
        }
    }
    for (int c = 1; c <= n; ++c) {
        for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
            same = same && SameBits(a.FactorScores[c][f], b.FactorScores[c][f]);
        }
    }
    return same;
}

// The stages of one analysis in arrays of their own, as Analyse runs them.
struct LocalRun {
    LocalRun() { work.create(); }
    Fanal::AnalysisOptions options;
    Fanal::Workspace work;
    Fanal::AnalysisResult result;
    Fanal::AnalysisRun run{work, result, options};
};

// The tests of the stages, each in a run of its own.
class FanalStageTest : public ::testing::Test {
protected:
    LocalRun local;
    Fanal::Workspace& work = local.work;
    Fanal::AnalysisResult& result = local.result;
    Fanal::AnalysisRun& run = local.run;
};

// The tests of RunAnalysis and the module arrays the windows read: each starts from the state as at
// start-up.
class FanalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fanal::CreateState();
        Fanal::ResetState();
    }
    void TearDown() override { Fanal::ResetState(); }
};

} // namespace fanaltest
