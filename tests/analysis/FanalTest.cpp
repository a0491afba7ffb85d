// The worked examples: each stage reproduces the printed numbers.
#include "FanalTestSupport.h"
#include "WorkedCase.h"

#include <cmath>
#include <vector>

using namespace fanaltest;

namespace {

// One observer call during an extraction. The tests read these records after the whole stage has
// ended, so powerVec has to hold the values of its own iteration and not those the workspace ends
// with.
struct TraceStep {
    int factor;
    long iteration;
    double diff;
    Fanal::Vector powerVec;
};

// Records every power iteration of the run.
void Trace(Fanal::AnalysisOptions& options, std::vector<TraceStep>& trace) {
    // The lambda keeps a reference to trace, so the vector must outlive every stage run with these
    // options. Set it before the stage starts, or the first iterations are lost.
    options.observer = [&trace](int factor, long iteration, double diff, const Fanal::Workspace& work) {
        trace.push_back({factor, iteration, diff, work.PowerVec});
    };
}

// Keeps the order of the trace, so element k of the returned list is iteration k + 1 of that
// factor.
std::vector<TraceStep> StepsOf(const std::vector<TraceStep>& trace, int factor) {
    std::vector<TraceStep> steps;
    for (const auto& step : trace) {
        if (step.factor == factor) {
            steps.push_back(step);
        }
    }
    return steps;
}

} // namespace

TEST_F(FanalStageTest, CorrelationsOfThreeScalesAsWorkedOut) {
    // Rows are concepts and columns are scales, so scale 1 reads 10, 20, 30, scale 2 reads 30, 20,
    // 10 and scale 3 reads 10, 10, 40.
    auto record = MakeCase({{10, 30, 10}, {20, 20, 10}, {30, 10, 40}});
    Fanal::ComputeCorrelations(run, *record, 3, 3);

    for (int s = 1; s <= 3; ++s) {
        EXPECT_DOUBLE_EQ(result.ScaleStats[s].mean, 20.0);
        // The two matrices differ on the diagonal: RFull keeps the 1.0 of a complete correlation
        // matrix, while RMatrix holds 0.0 until the communality estimates are put there.
        EXPECT_EQ(result.RFull[s][s], 1.0);
        EXPECT_EQ(work.RMatrix[s][s], 0.0);
    }
    EXPECT_DOUBLE_EQ(result.ScaleStats[1].sd, 10.0);
    EXPECT_DOUBLE_EQ(result.ScaleStats[2].sd, 10.0);
    // The squared deviations are divided by n - 1: for scale 3 they are 100 + 100 + 400 = 600, and
    // 600 / 2 = 300. Dividing by n would give 200.
    EXPECT_DOUBLE_EQ(result.ScaleStats[3].sd, std::sqrt(300.0));

    const double r12 = -1.0;
    // The deviations are -10, 0, 10 on scale 1 and -10, -10, 20 on scale 3. Their products sum to
    // 300, so the covariance is 150, and 150 / (10 * sqrt(300)) = sqrt(3) / 2.
    const double r13 = std::sqrt(3.0) / 2.0;
    const double r23 = -std::sqrt(3.0) / 2.0;
    auto check = [&](const auto& matrix) {
        EXPECT_DOUBLE_EQ(matrix[1][2], r12);
        EXPECT_DOUBLE_EQ(matrix[2][1], r12);
        EXPECT_DOUBLE_EQ(matrix[1][3], r13);
        EXPECT_DOUBLE_EQ(matrix[3][1], r13);
        EXPECT_DOUBLE_EQ(matrix[2][3], r23);
        EXPECT_DOUBLE_EQ(matrix[3][2], r23);
    };
    check(work.RMatrix);
    check(result.RFull);
}

TEST_F(FanalStageTest, ConstantIdenticalAndMirroredScales) {
    // Scale 1 varies, scale 2 equals it, scale 3 mirrors it, scale 4 is the same on every concept.
    auto record = MakeCase({{0, 0, 100, 50}, {35, 35, 65, 50}, {80, 80, 20, 50}, {99, 99, 1, 50}});
    Fanal::ComputeCorrelations(run, *record, 4, 4);

    EXPECT_EQ(result.ScaleStats[4].sd, 0.0);
    EXPECT_EQ(result.ScaleStats[4].mean, 50.0);
    for (int s = 1; s <= 3; ++s) {
        // A scale without spread has no defined correlation, since the division by its sd would be
        // 0 / 0. The stage must deliver an exact 0.0 here, because a NaN would spread through
        // every later stage.
        EXPECT_EQ(work.RMatrix[s][4], 0.0);
        EXPECT_EQ(result.RFull[4][s], 0.0);
    }
    // The constant scale still gets 1.0 with itself, so its diagonal entry does not follow from
    // the zero rule above.
    EXPECT_EQ(result.RFull[4][4], 1.0);
    EXPECT_NEAR(result.RFull[1][2], 1.0, 1e-15);
    EXPECT_NEAR(result.RFull[1][3], -1.0, 1e-15);
}

TEST_F(FanalTest, ASmallerCaseLeavesTheEntriesPastItsCountsAlone) {
    const double sentinel = 42.5;
    for (int i = 1; i <= 40; ++i) {
        for (int j = 1; j <= 40; ++j) {
            if (i > 4 || j > 4) {
                Fanal::RMatrix[i][j] = sentinel;
                Fanal::RFull[i][j] = sentinel;
                Fanal::RInverse[i][j] = sentinel;
            }
            // The rows of ZScores are concepts and its columns scales, so its used part is 5 by 4
            // in this case, while the correlation matrices use 4 by 4.
            if (i > 5 || j > 4) {
                Fanal::ZScores[i][j] = sentinel;
            }
        }
        if (i > 4) {
            Fanal::Loadings[6][i] = sentinel;
            Fanal::ScaleStats[i].mean = sentinel;
        }
        if (i > 5) {
            Fanal::FactorScores[i][1] = sentinel;
        }
    }
    auto record = MakeCase({{10, 20, 30, 90}, {40, 35, 80, 20}, {70, 60, 50, 45}, {90, 95, 60, 10}, {5, 50, 70, 60}});
    // The run has to succeed: a failed one could leave the entries alone simply because it stopped
    // before the later stages wrote anything.
    ASSERT_TRUE(Fanal::RunAnalysis(*record));

    for (int i = 1; i <= 40; ++i) {
        for (int j = 1; j <= 40; ++j) {
            // These conditions must match the ones that placed the sentinels. ASSERT ends the test
            // at the first overwritten entry, which keeps one wrong loop bound from printing
            // hundreds of failures.
            if (i > 4 || j > 4) {
                ASSERT_EQ(Fanal::RMatrix[i][j], sentinel) << i << "," << j;
                ASSERT_EQ(Fanal::RFull[i][j], sentinel) << i << "," << j;
                ASSERT_EQ(Fanal::RInverse[i][j], sentinel) << i << "," << j;
            }
            if (i > 5 || j > 4) {
                ASSERT_EQ(Fanal::ZScores[i][j], sentinel) << i << "," << j;
            }
        }
        if (i > 4) {
            EXPECT_EQ(Fanal::Loadings[6][i], sentinel);
            EXPECT_EQ(Fanal::ScaleStats[i].mean, sentinel);
        }
        if (i > 5) {
            EXPECT_EQ(Fanal::FactorScores[i][1], sentinel);
        }
    }
}

TEST_F(FanalStageTest, ExtractionOfThreeScalesAsWorkedOut) {
    SetCorrelations(work.RMatrix, 3, {0.6, 0.4, 0.2});
    Fanal::EstimateCommunalities(run, 3);
    // Each diagonal entry becomes the largest correlation in its row: 0.6 from (0.6, 0.4), 0.6
    // from (0.6, 0.2) and 0.4 from (0.4, 0.2).
    EXPECT_EQ(work.RMatrix[1][1], 0.6);
    EXPECT_EQ(work.RMatrix[2][2], 0.6);
    EXPECT_EQ(work.RMatrix[3][3], 0.4);
    Fanal::PrepareExtraction(run, 3);
    // The first product equals the row sums, as from a start vector of ones: 0.6 + 0.6 + 0.4 =
    // 1.6, then 0.6 + 0.6 + 0.2 = 1.4 and 0.4 + 0.2 + 0.4 = 1.0.
    EXPECT_DOUBLE_EQ(work.ProductVec[1], 1.6);
    EXPECT_DOUBLE_EQ(work.ProductVec[2], 1.4);
    EXPECT_DOUBLE_EQ(work.ProductVec[3], 1.0);

    // Puts the zero diagonal back, because ExtractFactors fills in the communalities itself and
    // should start from the bare correlations.
    SetCorrelations(work.RMatrix, 3, {0.6, 0.4, 0.2});
    std::vector<TraceStep> trace;
    Trace(local.options, trace);
    ASSERT_EQ(Fanal::ExtractFactors(run, 3), Fanal::AnalysisStatus::Successful);
    const auto& runs = result.factorRuns;

    // Factor 1: four iterations, the last change below the limit.
    EXPECT_EQ(runs[1].iterations, 4);
    EXPECT_EQ(runs[1].stop, Fanal::StopRule::SmallChange);
    EXPECT_PRINTED(runs[1].lastDiff, "0.00026");
    // An eigenvalue is the sum of its factor's squared loadings: 0.796² + 0.728² + 0.471² is about
    // 1.39.
    EXPECT_PRINTED(result.Eigenvalues[1], "1.39");
    EXPECT_PRINTED(result.Loadings[1][1], "0.796");
    EXPECT_PRINTED(result.Loadings[1][2], "0.728");
    EXPECT_PRINTED(result.Loadings[1][3], "0.471");

    // Factor 2 starts from the product that factor 1 left.
    const auto factor2 = StepsOf(trace, 2);
    ASSERT_EQ(factor2.size(), 3u);
    // The start vector is factor 1's direction scaled to a largest entry of 1: 0.728 / 0.796 gives
    // 0.915 and 0.471 / 0.796 gives 0.592.
    EXPECT_EQ(factor2[0].powerVec[1], 1.0);
    EXPECT_PRINTED(factor2[0].powerVec[2], "0.915");
    EXPECT_PRINTED(factor2[0].powerVec[3], "0.592");
    EXPECT_PRINTED(factor2[0].diff, "1.59");
    EXPECT_EQ(runs[2].stop, Fanal::StopRule::SmallChange);
    EXPECT_PRINTED(result.Eigenvalues[2], "0.277");
    EXPECT_PRINTED(result.Loadings[2][1], "-0.015");
    EXPECT_PRINTED(result.Loadings[2][2], "0.298");
    EXPECT_PRINTED(result.Loadings[2][3], "-0.434");

    // Factor 3 meets the negative eigenvalue: alternating signs, ended by the repeat rule.
    EXPECT_EQ(runs[3].stop, Fanal::StopRule::Repeat);
    EXPECT_PRINTED(result.Eigenvalues[3], "0.0625");
    // The vector flips its sign from one iteration to the next, so the overall sign depends on
    // where the run stops. The test therefore fixes the magnitudes and, below, the signs relative
    // to each other.
    EXPECT_PRINTED(std::fabs(result.Loadings[3][1]), "0.184");
    EXPECT_PRINTED(std::fabs(result.Loadings[3][2]), "0.137");
    EXPECT_PRINTED(std::fabs(result.Loadings[3][3]), "0.100");
    EXPECT_LT(result.Loadings[3][1] * result.Loadings[3][2], 0.0);
    EXPECT_GT(result.Loadings[3][2] * result.Loadings[3][3], 0.0);

    // Factors 4 and 5 meet the same direction with the magnitude doubled each time.
    EXPECT_EQ(runs[4].stop, Fanal::StopRule::Repeat);
    EXPECT_EQ(runs[5].stop, Fanal::StopRule::Repeat);
    // Eigenvalues are stored as magnitudes, so removing factor 3 subtracts a positive 0.0625 from
    // a direction that already has -0.0625. That leaves -0.125, and the next removal leaves -0.25.
    EXPECT_PRINTED(result.Eigenvalues[4], "0.125");
    EXPECT_PRINTED(result.Eigenvalues[5], "0.250");
    for (int f = 1; f <= 5; ++f) {
        EXPECT_GT(result.Eigenvalues[f], 0.0) << "factor " << f;
    }
    // After the stage NextVec holds the loadings of factor 5.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(work.NextVec[i], result.Loadings[5][i]);
    }
}

TEST_F(FanalStageTest, RepeatRuleStopsAtTheFiftyFirstEqualChangeInARow) {
    SetCorrelations(work.RMatrix, 3, {0.6, 0.4, 0.2});
    std::vector<TraceStep> trace;
    Trace(local.options, trace);
    ASSERT_EQ(Fanal::ExtractFactors(run, 3), Fanal::AnalysisStatus::Successful);

    // Factors 3 to 5 are the ones that meet the negative eigenvalue, where the change settles on a
    // constant value instead of shrinking.
    for (int f = 3; f <= 5; ++f) {
        const auto steps = StepsOf(trace, f);
        // Also protects the unsigned subtraction below, which would wrap round with fewer than 52
        // steps.
        ASSERT_GE(steps.size(), 52u) << "factor " << f;
        EXPECT_EQ(static_cast<long>(steps.size()), result.factorRuns[f].iterations);
        // The last change and the 51 before it are equal; the one before those differs.
        const double last = steps.back().diff;
        EXPECT_GE(last, 0.001); // the small-change rule did not end it
        for (std::size_t k = steps.size() - 52; k < steps.size(); ++k) {
            EXPECT_EQ(steps[k].diff, last) << "factor " << f << " step " << k + 1;
        }
        // With exactly 52 steps there is no earlier change to compare. With 60, indices 8 to 59
        // must be equal and index 7 must differ, or the rule should have stopped one iteration
        // sooner.
        if (steps.size() > 52) {
            EXPECT_NE(steps[steps.size() - 53].diff, last) << "factor " << f;
        }
    }
}

TEST_F(FanalStageTest, InversionCases) {
    struct Case {
        const char* name;
        int m;
        std::vector<double> upper;
        Fanal::AnalysisStatus status;
        // Empty for a singular matrix, so the comparison loops below do nothing for that case.
        std::vector<std::vector<double>> inverse;
    };
    // At 0.5 the determinant is 0.75, which gives 1 / 0.75 = 4/3 and -0.5 / 0.75 = -2/3. At 1.0
    // the second pivot is 1 - 1 = 0 with no row left to swap in. In the third case, clearing
    // column 1 leaves 0 as the second pivot, and row 3 has to be brought up.
    const std::vector<Case> cases = {
        {"two scales at 0.5", 2, {0.5}, Fanal::AnalysisStatus::Successful, {{4.0 / 3, -2.0 / 3}, {-2.0 / 3, 4.0 / 3}}},
        {"two scales at 1.0", 2, {1.0}, Fanal::AnalysisStatus::Singular, {}},
        {"row swap in column 2",
         3,
         {1.0, 0.0, 1.0},
         Fanal::AnalysisStatus::Successful,
         {{0, 1, -1}, {1, -1, 1}, {-1, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The inversion changes RMatrix, so each case needs arrays of its own.
        LocalRun fresh;
        Fanal::Workspace& w = fresh.work;
        SetCorrelations(w.RMatrix, c.m, c.upper);
        w.RMatrix[1][1] = 7.0; // the inversion puts 1.0 on the diagonal itself
        ASSERT_EQ(Fanal::InvertMatrix(fresh.run, c.m), c.status);
        for (std::size_t i = 0; i < c.inverse.size(); ++i) {
            for (std::size_t j = 0; j < c.inverse[i].size(); ++j) {
                const int r = static_cast<int>(i + 1);
                const int k = static_cast<int>(j + 1);
                EXPECT_NEAR(w.RInverse[r][k], c.inverse[i][j], 1e-15) << r << "," << k;
                // The elimination works in place and must leave the identity matrix where the
                // correlations were.
                EXPECT_NEAR(w.RMatrix[r][k], r == k ? 1.0 : 0.0, 1e-15) << r << "," << k;
            }
        }
    }
}

TEST_F(FanalStageTest, AnyPivotOtherThanExactZeroIsTaken) {
    // 1 - a*a is about 2.2e-16: tiny, but not zero, so the inverse exists (with huge entries).
    const double a = 1.0 - std::ldexp(1.0, -53);
    SetCorrelations(work.RMatrix, 2, {a});
    ASSERT_EQ(Fanal::InvertMatrix(run, 2), Fanal::AnalysisStatus::Successful);
    EXPECT_GT(std::fabs(work.RInverse[1][1]), 1e15);
    EXPECT_TRUE(std::isfinite(work.RInverse[1][2]));
}

TEST(FanalAnalyse, EndToEndFourConceptsThreeScales) {
    const korva::responce record = korva::test::WorkedCase();
    const Fanal::AnalysisResult result = Fanal::Analyse(record);
    ASSERT_EQ(result.status, Fanal::AnalysisStatus::Successful);
    EXPECT_EQ(result.scaleCount, 3);
    EXPECT_EQ(result.conceptCount, 4);

    EXPECT_PRINTED(result.Eigenvalues[1], "2.06");
    EXPECT_PRINTED(result.Eigenvalues[2], "0.283");
    EXPECT_PRINTED(result.Eigenvalues[3], "0.0239");
    // Factors 4 and 5 double the value of factor 3 in turn, the same pattern a negative eigenvalue
    // gives in the three-scale extraction.
    EXPECT_PRINTED(result.Eigenvalues[4], "0.0479");
    EXPECT_PRINTED(result.Eigenvalues[5], "0.0957");
    // Row 6 holds each scale's squared loadings summed over the five factors, so its total matches
    // that of the eigenvalues: 1.07 + 1.04 + 0.403 is about 2.51.
    EXPECT_PRINTED(result.Loadings[6][1], "1.07");
    EXPECT_PRINTED(result.Loadings[6][2], "1.04");
    EXPECT_PRINTED(result.Loadings[6][3], "0.403");

    // One row per concept, with factors 1 and 2. Scores built from standardised ratings sum to
    // zero over the concepts: -2.44 - 0.342 + 0.562 + 2.22 = 0.
    const char* scores[4][2] = {{"-2.44", "0.403"}, {"-0.342", "-0.682"}, {"0.562", "0.157"}, {"2.22", "0.122"}};
    for (int c = 1; c <= 4; ++c) {
        EXPECT_PRINTED(result.FactorScores[c][1], scores[c - 1][0]);
        EXPECT_PRINTED(result.FactorScores[c][2], scores[c - 1][1]);
    }
}
