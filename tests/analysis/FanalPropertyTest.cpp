// Properties that hold for any data, checked on random cases from a fixed seed.
#include "FanalTestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace fanaltest;

namespace {

using Matrix = std::vector<std::vector<double>>; // 0-based copies for the checks

template <typename Block> Matrix Copy(const Block& block, int m) {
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

// Runs `check` on every random case with a run of its own; the trace names the case.
template <typename Check> void ForEachRandomCase(Check check) {
    int trial = 0;
    for (const auto& c : RandomCases().cases) {
        SCOPED_TRACE(::testing::Message() << "trial " << trial++ << ", n " << c.n << ", m " << c.m);
        LocalRun local;
        check(local, *c.record, c.n, c.m);
    }
}

// Correlations, then extraction; false (with a failure) when the extraction stopped.
bool Extracted(LocalRun& local, const korva::responce& record, int n, int m) {
    Fanal::ComputeCorrelations(local.run, record, n, m);
    const Fanal::AnalysisStatus status = Fanal::ExtractFactors(local.run, m);
    if (status != Fanal::AnalysisStatus::Successful) {
        ADD_FAILURE() << "extraction stopped: " << static_cast<int>(status);
        return false;
    }
    return true;
}

// All three stages; false (with a failure) when one of them did not succeed.
bool Analysed(LocalRun& local, const korva::responce& record, int n, int m) {
    if (!Extracted(local, record, n, m)) {
        return false;
    }
    if (Fanal::EstimateFactorScores(local.run, record, n, m) != Fanal::AnalysisStatus::Successful) {
        ADD_FAILURE() << "inversion failed";
        return false;
    }
    return true;
}

// The reduced matrix: correlations with the largest absolute correlation on the diagonal.
Matrix Reduced(const Fanal::AnalysisResult& result, int m) {
    Matrix reduced = Copy(result.RFull, m);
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
TEST(FanalProperty, StatisticsAndCorrelationsEqualADirectComputation) {
    ForEachRandomCase([](LocalRun& local, const korva::responce& record, int n, int m) {
        Fanal::ComputeCorrelations(local.run, record, n, m);
        std::vector<double> mean(static_cast<std::size_t>(m + 1)), sd(static_cast<std::size_t>(m + 1));
        for (int s = 1; s <= m; ++s) {
            mean[static_cast<std::size_t>(s)] = ColumnMean(record, n, s);
            double ss = 0.0;
            for (int c = 1; c <= n; ++c) {
                ss += std::pow(record.Ratings[c][s] - mean[static_cast<std::size_t>(s)], 2);
            }
            sd[static_cast<std::size_t>(s)] = std::sqrt(ss / (n - 1));
            EXPECT_NEAR(local.result.ScaleStats[s].mean, mean[static_cast<std::size_t>(s)], 1e-12);
            EXPECT_NEAR(local.result.ScaleStats[s].sd, sd[static_cast<std::size_t>(s)], 1e-9);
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
                ASSERT_NEAR(local.result.RFull[i][j], expected, 1e-9) << i << "," << j;
                ASSERT_EQ(local.work.RMatrix[i][j], i == j ? 0.0 : local.result.RFull[i][j]);
            }
        }
    });
}

// h^2 is the sum of the five squared loadings; the residual is the reduced matrix minus the five outer
// products of the loading vectors, diagonal included; no eigenvalue is negative.
TEST(FanalProperty, ExtractionLeavesTheReducedMatrixMinusTheFactors) {
    ForEachRandomCase([](LocalRun& local, const korva::responce& record, int n, int m) {
        Fanal::ComputeCorrelations(local.run, record, n, m);
        const Matrix reduced = Reduced(local.result, m);
        if (!Extracted(local, record, n, m)) {
            return;
        }
        for (int i = 1; i <= m; ++i) {
            double h2 = 0.0;
            for (int f = 1; f <= 5; ++f) {
                h2 += local.result.Loadings[f][i] * local.result.Loadings[f][i];
            }
            EXPECT_NEAR(local.result.Loadings[6][i], h2, 1e-14 * std::max(1.0, h2));
            for (int j = 1; j <= m; ++j) {
                double expected = reduced[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
                for (int f = 1; f <= 5; ++f) {
                    expected -= local.result.Loadings[f][i] * local.result.Loadings[f][j];
                }
                ASSERT_NEAR(local.work.RMatrix[i][j], expected, 1e-12) << i << "," << j;
            }
        }
        for (int f = 1; f <= 5; ++f) {
            EXPECT_GE(local.result.Eigenvalues[f], 0.0);
        }
    });
}

// The inverse times the residual matrix with unit diagonal is the identity.
TEST(FanalProperty, InverseTimesResidualWithUnitDiagonalIsTheIdentity) {
    ForEachRandomCase([](LocalRun& local, const korva::responce& record, int n, int m) {
        if (!Extracted(local, record, n, m)) {
            return;
        }
        Matrix residual = Copy(local.work.RMatrix, m);
        for (std::size_t i = 0; i < residual.size(); ++i) {
            residual[i][i] = 1.0;
        }
        if (Fanal::EstimateFactorScores(local.run, record, n, m) != Fanal::AnalysisStatus::Successful) {
            ADD_FAILURE() << "inversion failed";
            return;
        }
        double inverseScale = 0.0;
        for (int i = 1; i <= m; ++i) {
            for (int j = 1; j <= m; ++j) {
                inverseScale = std::max(inverseScale, std::fabs(local.work.RInverse[i][j]));
            }
        }
        for (int i = 1; i <= m; ++i) {
            for (int j = 1; j <= m; ++j) {
                double product = 0.0;
                for (int k = 1; k <= m; ++k) {
                    product += local.work.RInverse[i][k] *
                               residual[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)];
                }
                ASSERT_NEAR(product, i == j ? 1.0 : 0.0, 1e-12 * m * std::max(1.0, inverseScale)) << i << "," << j;
            }
        }
    });
}

// Each z-scored scale has mean 0 and sample deviation 1, or is 0 throughout when constant.
TEST(FanalProperty, ZScoresAreStandardised) {
    ForEachRandomCase([](LocalRun& local, const korva::responce& record, int n, int m) {
        if (!Analysed(local, record, n, m)) {
            return;
        }
        for (int s = 1; s <= m; ++s) {
            double sum = 0.0;
            double sumSq = 0.0;
            for (int c = 1; c <= n; ++c) {
                sum += local.work.ZScores[c][s];
                sumSq += local.work.ZScores[c][s] * local.work.ZScores[c][s];
            }
            if (local.result.ScaleStats[s].sd == 0.0) {
                EXPECT_EQ(sumSq, 0.0);
            } else {
                EXPECT_NEAR(sum / n, 0.0, 1e-12);
                EXPECT_NEAR(std::sqrt((sumSq - sum * sum / n) / (n - 1)), 1.0, 1e-12);
            }
        }
    });
}

// The entry points run exactly these stages: the same case through Analyse gives the same bits as
// the stages one by one, and RunAnalysis leaves those bits in the module arrays; every random case is
// analysed to the end.
TEST_F(FanalTest, AnalyseAndRunAnalysisRunExactlyTheStagesInOrder) {
    int analysed = 0;
    ForEachRandomCase([&analysed](LocalRun& local, const korva::responce& record, int n, int m) {
        if (!Analysed(local, record, n, m)) {
            return;
        }
        ++analysed;
        local.result.status = Fanal::AnalysisStatus::Successful;
        local.result.scaleCount = m;
        local.result.conceptCount = n;
        const auto analysedAsValue = std::make_unique<Fanal::AnalysisResult>(Fanal::Analyse(record));
        EXPECT_TRUE(SameBits(*analysedAsValue, local.result));

        ASSERT_TRUE(Fanal::RunAnalysis(record));
        const auto stored = std::make_unique<Fanal::AnalysisResult>(Fanal::StoredResult());
        EXPECT_TRUE(SameBits(*stored, local.result, m, n));
        // The working arrays end as the stages leave them: NextVec holds factor 5's loadings for the
        // factor-space chart to borrow.
        for (int s = 1; s <= m; ++s) {
            ASSERT_TRUE(SameBits(Fanal::NextVec[s], local.work.NextVec[s])) << s;
            ASSERT_TRUE(SameBits(Fanal::ZScores[n][s], local.work.ZScores[n][s])) << s;
        }
    });
    EXPECT_EQ(analysed, 60);
}
