#pragma once
// Helpers shared by the engine tests: building a case from rows of ratings, comparing with numbers
// printed to a given number of digits, and scanning the whole engine state for NaN and infinity.

#include "analysis/Fanal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace fanaltest {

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

// Sets RMatrix to a symmetric matrix with a zero diagonal from its upper triangle, row by row.
inline void SetCorrelations(int m, const std::vector<double>& upper) {
    auto it = upper.begin();
    for (int i = 1; i <= m; ++i) {
        Fanal::RMatrix[i][i] = 0.0;
        for (int j = i + 1; j <= m; ++j) {
            Fanal::RMatrix[i][j] = *it;
            Fanal::RMatrix[j][i] = *it;
            ++it;
        }
    }
}

// Every entry of every engine array, the parts no case uses included.
inline bool WholeStateFinite() {
    auto finite = [](double v) { return std::isfinite(v); };
    for (const Fanal::MatrixBlock* block : {&Fanal::RMatrix, &Fanal::RFull, &Fanal::RInverse, &Fanal::ZScores}) {
        for (int i = 1; i <= 40; ++i) {
            for (int j = 1; j <= 40; ++j) {
                if (!finite((*block)[i][j])) {
                    return false;
                }
            }
        }
    }
    for (int i = 1; i <= 40; ++i) {
        if (!finite(Fanal::ScaleStats[i].mean) || !finite(Fanal::ScaleStats[i].sd) || !finite(Fanal::PowerVec[i]) ||
            !finite(Fanal::ProductVec[i]) || !finite(Fanal::NextVec[i]) || !finite(Fanal::DiffVec[i])) {
            return false;
        }
        for (int f = 1; f <= 6; ++f) {
            if (!finite(Fanal::Loadings[f][i])) {
                return false;
            }
        }
        for (int f = 1; f <= 3; ++f) {
            if (!finite(Fanal::ScoreCoefs[i][f]) || !finite(Fanal::FactorScores[i][f])) {
                return false;
            }
        }
    }
    for (int f = 1; f <= 5; ++f) {
        if (!finite(Fanal::Eigenvalues[f])) {
            return false;
        }
    }
    return true;
}

// Each test starts from the state as at start-up.
class FanalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fanal::CreateState();
        Fanal::ResetState();
    }
    void TearDown() override { Fanal::ResetState(); }
};

} // namespace fanaltest
