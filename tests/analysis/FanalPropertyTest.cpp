// Properties that hold for any data, checked on random cases from a fixed seed.
#include "FanalTestSupport.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace fanaltest;

namespace {

using Matrix = std::vector<std::vector<double>>; // 0-based copies for the checks

Matrix Copy(const Fanal::MatrixBlock& block, int m) {
    Matrix copy(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(m)));
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= m; ++j) {
            copy[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = block[i][j];
        }
    }
    return copy;
}

// Ratings that share a few common factors plus noise, so the scales correlate as real ones do;
// now and then a scale is constant or reversed.
std::unique_ptr<korva::responce> RandomCase(std::mt19937& rng, int n, int m) {
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<std::vector<double>> position(static_cast<std::size_t>(n), std::vector<double>(3));
    for (auto& c : position) {
        for (double& v : c) {
            v = normal(rng);
        }
    }
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(n), std::vector<int>(static_cast<std::size_t>(m)));
    for (int s = 0; s < m; ++s) {
        const bool constant = uniform(rng) < 0.05;
        const double w[3] = {normal(rng), normal(rng), normal(rng)};
        const double level = constant ? std::floor(uniform(rng) * 101.0) : 0.0;
        for (int c = 0; c < n; ++c) {
            const auto& f = position[static_cast<std::size_t>(c)];
            const double x = 50.0 + 15.0 * (w[0] * f[0] + w[1] * f[1] + w[2] * f[2]) + 10.0 * normal(rng);
            const int rating =
                constant ? static_cast<int>(level) : static_cast<int>(std::lround(std::clamp(x, 0.0, 100.0)));
            rows[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)] = rating;
        }
    }
    return MakeCase(rows);
}

double ColumnMean(const korva::responce& r, int n, int s) {
    double sum = 0.0;
    for (int c = 1; c <= n; ++c) {
        sum += r.Ratings[c][s];
    }
    return sum / n;
}

// The random cases every property is checked on: the same 60 cases from a fixed seed, the first one
// at the largest size.
struct RandomCaseSet {
    struct Entry {
        int n;
        int m;
        std::unique_ptr<korva::responce> record;
    };
    std::vector<Entry> cases;

    RandomCaseSet() {
        std::mt19937 rng(20240611u);
        std::uniform_int_distribution<int> concepts(2, 40);
        std::uniform_int_distribution<int> scales(3, 40);
        for (int trial = 0; trial < 60; ++trial) {
            const int n = trial == 0 ? 40 : concepts(rng);
            const int m = trial == 0 ? 40 : scales(rng);
            cases.push_back({n, m, RandomCase(rng, n, m)});
        }
    }
};

const RandomCaseSet& RandomCases() {
    static const RandomCaseSet set;
    return set;
}

// Runs `check` on every random case with a fresh engine state; the trace names the case.
template <typename Check> void ForEachRandomCase(Check check) {
    int trial = 0;
    for (const auto& c : RandomCases().cases) {
        SCOPED_TRACE(::testing::Message() << "trial " << trial++ << ", n " << c.n << ", m " << c.m);
        Fanal::ResetState();
        check(*c.record, c.n, c.m);
    }
}

// Correlations, then extraction; false (with a failure) when the extraction stopped.
bool Extracted(const korva::responce& record, int n, int m) {
    Fanal::ComputeCorrelations(record, n, m);
    if (Fanal::ExtractFactors(m) != Fanal::AnalysisStatus::Successful) {
        ADD_FAILURE() << "extraction stopped: " << static_cast<int>(Fanal::LastStatus());
        return false;
    }
    return true;
}

// All three stages; false (with a failure) when one of them did not succeed.
bool Analysed(const korva::responce& record, int n, int m) {
    if (!Extracted(record, n, m)) {
        return false;
    }
    if (Fanal::EstimateFactorScores(record, n, m) != Fanal::AnalysisStatus::Successful) {
        ADD_FAILURE() << "inversion failed";
        return false;
    }
    return true;
}

// The reduced matrix: correlations with the largest absolute correlation on the diagonal.
Matrix Reduced(int m) {
    Matrix reduced = Copy(Fanal::RFull, m);
    for (std::size_t i = 0; i < reduced.size(); ++i) {
        double largest = 0.0;
        for (std::size_t j = 0; j < reduced.size(); ++j) {
            if (i != j) {
                largest = std::max(largest, std::fabs(reduced[i][j]));
            }
        }
        reduced[i][i] = largest;
    }
    return reduced;
}

} // namespace

// Scale statistics and correlations against a direct two-pass computation.
TEST_F(FanalTest, StatisticsAndCorrelationsEqualADirectComputation) {
    ForEachRandomCase([](const korva::responce& record, int n, int m) {
        Fanal::ComputeCorrelations(record, n, m);
        std::vector<double> mean(static_cast<std::size_t>(m + 1)), sd(static_cast<std::size_t>(m + 1));
        for (int s = 1; s <= m; ++s) {
            mean[static_cast<std::size_t>(s)] = ColumnMean(record, n, s);
            double ss = 0.0;
            for (int c = 1; c <= n; ++c) {
                ss += std::pow(record.Ratings[c][s] - mean[static_cast<std::size_t>(s)], 2);
            }
            sd[static_cast<std::size_t>(s)] = std::sqrt(ss / (n - 1));
            EXPECT_NEAR(Fanal::ScaleStats[s].mean, mean[static_cast<std::size_t>(s)], 1e-12);
            EXPECT_NEAR(Fanal::ScaleStats[s].sd, sd[static_cast<std::size_t>(s)], 1e-9);
        }
        for (int i = 1; i <= m; ++i) {
            for (int j = 1; j <= m; ++j) {
                const auto si = static_cast<std::size_t>(i);
                const auto sj = static_cast<std::size_t>(j);
                double expected = i == j ? 1.0 : 0.0;
                if (i != j && sd[si] * sd[sj] != 0.0) {
                    double sxy = 0.0;
                    for (int c = 1; c <= n; ++c) {
                        sxy += (record.Ratings[c][i] - mean[si]) * (record.Ratings[c][j] - mean[sj]);
                    }
                    expected = sxy / ((n - 1) * sd[si] * sd[sj]);
                }
                ASSERT_NEAR(Fanal::RFull[i][j], expected, 1e-9) << i << "," << j;
                ASSERT_EQ(Fanal::RMatrix[i][j], i == j ? 0.0 : Fanal::RFull[i][j]);
            }
        }
    });
}

// h^2 is the sum of the five squared loadings; the residual is the reduced matrix minus the five outer
// products of the loading vectors, diagonal included; no eigenvalue is negative.
TEST_F(FanalTest, ExtractionLeavesTheReducedMatrixMinusTheFactors) {
    ForEachRandomCase([](const korva::responce& record, int n, int m) {
        Fanal::ComputeCorrelations(record, n, m);
        const Matrix reduced = Reduced(m);
        Fanal::ResetState();
        if (!Extracted(record, n, m)) {
            return;
        }
        for (int i = 1; i <= m; ++i) {
            double h2 = 0.0;
            for (int f = 1; f <= 5; ++f) {
                h2 += Fanal::Loadings[f][i] * Fanal::Loadings[f][i];
            }
            EXPECT_NEAR(Fanal::Loadings[6][i], h2, 1e-14 * std::max(1.0, h2));
            for (int j = 1; j <= m; ++j) {
                double expected = reduced[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
                for (int f = 1; f <= 5; ++f) {
                    expected -= Fanal::Loadings[f][i] * Fanal::Loadings[f][j];
                }
                ASSERT_NEAR(Fanal::RMatrix[i][j], expected, 1e-12) << i << "," << j;
            }
        }
        for (int f = 1; f <= 5; ++f) {
            EXPECT_GE(Fanal::Eigenvalues[f], 0.0);
        }
    });
}

// The inverse times the residual matrix with unit diagonal is the identity.
TEST_F(FanalTest, InverseTimesResidualWithUnitDiagonalIsTheIdentity) {
    ForEachRandomCase([](const korva::responce& record, int n, int m) {
        if (!Extracted(record, n, m)) {
            return;
        }
        Matrix residual = Copy(Fanal::RMatrix, m);
        for (std::size_t i = 0; i < residual.size(); ++i) {
            residual[i][i] = 1.0;
        }
        if (Fanal::EstimateFactorScores(record, n, m) != Fanal::AnalysisStatus::Successful) {
            ADD_FAILURE() << "inversion failed";
            return;
        }
        double inverseScale = 0.0;
        for (int i = 1; i <= m; ++i) {
            for (int j = 1; j <= m; ++j) {
                inverseScale = std::max(inverseScale, std::fabs(Fanal::RInverse[i][j]));
            }
        }
        for (int i = 1; i <= m; ++i) {
            for (int j = 1; j <= m; ++j) {
                double product = 0.0;
                for (int k = 1; k <= m; ++k) {
                    product += Fanal::RInverse[i][k] *
                               residual[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)];
                }
                ASSERT_NEAR(product, i == j ? 1.0 : 0.0, 1e-12 * m * std::max(1.0, inverseScale)) << i << "," << j;
            }
        }
    });
}

// Each z-scored scale has mean 0 and sample deviation 1, or is 0 throughout when constant.
TEST_F(FanalTest, ZScoresAreStandardised) {
    ForEachRandomCase([](const korva::responce& record, int n, int m) {
        if (!Analysed(record, n, m)) {
            return;
        }
        for (int s = 1; s <= m; ++s) {
            double sum = 0.0;
            double sumSq = 0.0;
            for (int c = 1; c <= n; ++c) {
                sum += Fanal::ZScores[c][s];
                sumSq += Fanal::ZScores[c][s] * Fanal::ZScores[c][s];
            }
            if (Fanal::ScaleStats[s].sd == 0.0) {
                EXPECT_EQ(sumSq, 0.0);
            } else {
                EXPECT_NEAR(sum / n, 0.0, 1e-12);
                EXPECT_NEAR(std::sqrt((sumSq - sum * sum / n) / (n - 1)), 1.0, 1e-12);
            }
        }
    });
}

// The entry point runs exactly these stages: the same case through RunAnalysis gives the same bits,
// and every random case is analysed to the end.
TEST_F(FanalTest, RunAnalysisRunsExactlyTheStagesInOrder) {
    int analysed = 0;
    ForEachRandomCase([&analysed](const korva::responce& record, int n, int m) {
        if (!Analysed(record, n, m)) {
            return;
        }
        ++analysed;
        const auto scores = Fanal::FactorScores;
        const auto loadings = Fanal::Loadings;
        ASSERT_TRUE(Fanal::RunAnalysis(record));
        EXPECT_TRUE(scores == Fanal::FactorScores);
        EXPECT_TRUE(loadings == Fanal::Loadings);
    });
    EXPECT_EQ(analysed, 60);
}
