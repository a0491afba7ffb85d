// The cases the algorithm leaves open: each ends with a status, returns false, and leaves no NaN or
// infinity anywhere in the engine's state.
#include "FanalTestSupport.h"
#include "WorkedCase.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace fanaltest;
using Fanal::AnalysisStatus;

namespace {

// Marks a few entries that a refused or failed run must not overwrite.
constexpr double Sentinel = 0.375;
void PlantScoreSentinels(Fanal::ScoreCoefMatrix& coefs, Fanal::FactorScoreMatrix& scores) {
    for (int i = 1; i <= 40; ++i) {
        for (int f = 1; f <= 3; ++f) {
            coefs[i][f] = Sentinel;
            scores[i][f] = Sentinel;
        }
    }
}
void PlantSentinels() {
    Fanal::RFull[1][2] = Sentinel;
    Fanal::ScaleStats[1].mean = Sentinel;
    Fanal::Eigenvalues[1] = Sentinel;
    Fanal::Loadings[1][1] = Sentinel;
    Fanal::ZScores[1][1] = Sentinel;
    PlantScoreSentinels(Fanal::ScoreCoefs, Fanal::FactorScores);
}

bool ScoresUntouched(const Fanal::ScoreCoefMatrix& coefs = Fanal::ScoreCoefs,
                     const Fanal::FactorScoreMatrix& scores = Fanal::FactorScores) {
    for (int i = 1; i <= 40; ++i) {
        for (int f = 1; f <= 3; ++f) {
            if (coefs[i][f] != Sentinel || scores[i][f] != Sentinel) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST_F(FanalTest, TooFewOrTooManyScalesOrConceptsAreRefusedBeforeAnyArithmetic) {
    struct Case {
        int scales;
        int concepts;
        AnalysisStatus status;
    };
    const std::vector<Case> cases = {
        {0, 13, AnalysisStatus::TooFewScales},     {1, 13, AnalysisStatus::TooFewScales},
        {2, 13, AnalysisStatus::TooFewScales},     {2, 1, AnalysisStatus::TooFewScales},
        {3, 1, AnalysisStatus::TooFewConcepts},    {13, 0, AnalysisStatus::TooFewConcepts},
        {41, 13, AnalysisStatus::TooManyScales},   {13, 41, AnalysisStatus::TooManyConcepts},
        {255, 255, AnalysisStatus::TooManyScales},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.scales << " scales, " << c.concepts << " concepts");
        Fanal::ResetState();
        PlantSentinels();
        korva::responce record;
        record.ScaleCount = static_cast<std::uint8_t>(c.scales);
        record.ConceptCount = static_cast<std::uint8_t>(c.concepts);
        for (int i = 1; i <= 40; ++i) {
            for (int j = 1; j <= 40; ++j) {
                record.Ratings[i][j] = static_cast<std::uint8_t>((i * 7 + j * 13) % 101);
            }
        }
        EXPECT_EQ(Fanal::CheckCounts(record), c.status);
        EXPECT_EQ(Fanal::Analyse(record).status, c.status);
        EXPECT_FALSE(Fanal::RunAnalysis(record));
        EXPECT_EQ(Fanal::LastStatus(), c.status);
        EXPECT_FALSE(Fanal::StatusMessage(c.status).empty());
        EXPECT_EQ(Fanal::RFull[1][2], Sentinel);
        EXPECT_EQ(Fanal::ScaleStats[1].mean, Sentinel);
        EXPECT_EQ(Fanal::Eigenvalues[1], Sentinel);
        EXPECT_EQ(Fanal::Loadings[1][1], Sentinel);
        EXPECT_EQ(Fanal::ZScores[1][1], Sentinel);
        EXPECT_TRUE(ScoresUntouched());
    }
}

TEST_F(FanalTest, AnAllZeroProductStopsTheAnalysisWithoutNaN) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> rows;
        int failedFactor;
    };
    const std::vector<Case> cases = {
        {"every scale constant", {{20, 50, 70}, {20, 50, 70}, {20, 50, 70}}, 1},
        // Scales 1 and 4 are mirror images, 2 and 3 constant: every row sum is 0.
        {"mirror pair, rest constant", {{0, 0, 0, 100}, {50, 0, 0, 50}}, 1},
        // Two concepts: every correlation is +-1, and the first factor takes the whole matrix.
        {"first deflation leaves zero", {{50, 100, 100}, {0, 0, 50}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fanal::ResetState();
        PlantSentinels();
        auto record = MakeCase(c.rows);
        const Fanal::AnalysisResult result = Fanal::Analyse(*record);
        EXPECT_EQ(result.status, AnalysisStatus::ZeroProduct);
        EXPECT_FALSE(result.FactorsComplete());
        EXPECT_TRUE(ResultFinite(result));
        EXPECT_FALSE(Fanal::RunAnalysis(*record));
        EXPECT_EQ(Fanal::LastStatus(), AnalysisStatus::ZeroProduct);
        EXPECT_TRUE(WholeStateFinite());
        EXPECT_EQ(Fanal::LastFactorRuns()[c.failedFactor].stop, Fanal::StopRule::None);
        for (int f = c.failedFactor; f <= 5; ++f) {
            EXPECT_EQ(Fanal::Eigenvalues[f], 0.0) << "factor " << f;
        }
        for (int i = 1; i <= record->ScaleCount; ++i) {
            EXPECT_EQ(Fanal::Loadings[6][i], 0.0) << "no communality without all five factors";
        }
        EXPECT_TRUE(ScoresUntouched());
    }
    EXPECT_FALSE(Fanal::StatusMessage(AnalysisStatus::ZeroProduct).empty());
}

TEST_F(FanalTest, TheIterationCapEndsAnIterationThatNeverSettles) {
    EXPECT_EQ(Fanal::AnalysisOptions{}.iterationCap, 1'000'000);

    // A circulant correlation pattern: after two factors the matrix has eigenvalues of equal size and
    // opposite sign, and the iterate drifts between them for tens of millions of steps.
    auto record = MakeCase({{50, 0, 50, 100}, {0, 50, 100, 50}, {100, 100, 100, 100}, {0, 0, 0, 0}});
    PlantSentinels();
    EXPECT_FALSE(Fanal::RunAnalysis(*record));
    EXPECT_EQ(Fanal::LastStatus(), AnalysisStatus::IterationCap);
    EXPECT_EQ(Fanal::LastFactorRuns()[3].iterations, 1'000'000);
    EXPECT_GT(Fanal::Eigenvalues[2], 0.0);
    EXPECT_EQ(Fanal::Eigenvalues[3], 0.0);
    EXPECT_TRUE(WholeStateFinite());
    EXPECT_TRUE(ScoresUntouched());
}

TEST(FanalAnalyse, ALowerIterationCapIsAnOptionOfTheRun) {
    // A cap of 3 stops the worked example's first factor, which needs four iterations; with 4, factor 1
    // ends and factor 3 needs 52.
    for (long cap : {3L, 4L}) {
        SCOPED_TRACE(cap);
        LocalRun local;
        local.options.iterationCap = cap;
        SetCorrelations(local.work.RMatrix, 3, {0.6, 0.4, 0.2});
        EXPECT_EQ(Fanal::ExtractFactors(local.run, 3), AnalysisStatus::IterationCap);
        const auto& runs = local.result.factorRuns;
        if (cap == 3) {
            EXPECT_EQ(runs[1].iterations, 3);
            EXPECT_EQ(local.result.Eigenvalues[1], 0.0);
        } else {
            EXPECT_EQ(runs[1].stop, Fanal::StopRule::SmallChange);
            EXPECT_EQ(runs[3].iterations, 4);
        }
    }
    // The cap is the call's: a whole analysis with it, then one with the default, on the same case.
    auto record = MakeCase({{10, 20, 30}, {40, 35, 80}, {70, 60, 50}, {90, 95, 60}});
    Fanal::AnalysisOptions low;
    low.iterationCap = 3;
    EXPECT_EQ(Fanal::Analyse(*record, low).status, AnalysisStatus::IterationCap);
    EXPECT_EQ(Fanal::Analyse(*record).status, AnalysisStatus::Successful);
}

TEST_F(FanalTest, ASingularMatrixFromRatingsKeepsCorrelationsAndFactors) {
    // Scales 1 and 3 rise and fall together, as do 2 and 4.
    auto record = MakeCase({{0, 50, 0, 50}, {100, 0, 50, 0}, {0, 50, 0, 50}});
    PlantSentinels();
    EXPECT_FALSE(Fanal::RunAnalysis(*record));
    EXPECT_EQ(Fanal::LastStatus(), AnalysisStatus::Singular);
    EXPECT_NEAR(Fanal::RFull[1][3], 1.0, 1e-15);
    EXPECT_GT(Fanal::Eigenvalues[1], 0.0);
    EXPECT_TRUE(WholeStateFinite());
    EXPECT_TRUE(ScoresUntouched());
}

// What StoreResult copies into the module arrays for each status: only what such a run computed, and
// only over the result's counts.
TEST_F(FanalTest, StoreResultCopiesWhatTheRunComputed) {
    struct Case {
        AnalysisStatus status;
        bool factors; // statistics, correlations, eigenvalues and loadings
        bool scores;
    };
    const std::vector<Case> cases = {
        {AnalysisStatus::Successful, true, true},        {AnalysisStatus::Singular, true, false},
        {AnalysisStatus::Overflow, true, false},         {AnalysisStatus::ZeroProduct, true, false},
        {AnalysisStatus::IterationCap, true, false},     {AnalysisStatus::TooFewScales, false, false},
        {AnalysisStatus::TooManyConcepts, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        Fanal::ResetState();
        PlantSentinels();
        Fanal::ScaleStats[5].mean = Sentinel;
        auto result = std::make_unique<Fanal::AnalysisResult>();
        result->status = c.status;
        const bool refused = !c.factors;
        result->scaleCount = refused ? 2 : 4;
        result->conceptCount = c.status == AnalysisStatus::TooManyConcepts ? 41 : 3;
        for (int i = 1; i <= 40; ++i) { // beyond the counts too: only 1..m and 1..n are taken
            result->ScaleStats[i].mean = 7.0;
            result->RFull[1][i] = 7.0;
            result->Loadings[1][i] = 7.0;
            result->ScoreCoefs[i][1] = 7.0;
            result->FactorScores[i][1] = 7.0;
        }
        result->Eigenvalues[1] = 7.0;
        result->factorRuns[1].iterations = 9;
        Fanal::StoreResult(*result);

        EXPECT_EQ(Fanal::LastStatus(), c.status);
        EXPECT_EQ(Fanal::LastFactorRuns()[1].iterations, 9);
        const double factors = c.factors ? 7.0 : Sentinel;
        EXPECT_EQ(Fanal::ScaleStats[1].mean, factors);
        EXPECT_EQ(Fanal::RFull[1][2], factors);
        EXPECT_EQ(Fanal::Eigenvalues[1], factors);
        EXPECT_EQ(Fanal::Loadings[1][1], factors);
        EXPECT_EQ(Fanal::ScaleStats[5].mean, Sentinel); // past the 4 scales
        EXPECT_EQ(Fanal::ZScores[1][1], Sentinel);      // a working array: not part of a result
        const double scores = c.scores ? 7.0 : Sentinel;
        EXPECT_EQ(Fanal::ScoreCoefs[4][1], scores);
        EXPECT_EQ(Fanal::FactorScores[3][1], scores);
        EXPECT_EQ(Fanal::ScoreCoefs[5][1], Sentinel);
        EXPECT_EQ(Fanal::FactorScores[4][1], Sentinel);
        // StoredResult gives back what the module arrays now hold.
        const auto stored = std::make_unique<Fanal::AnalysisResult>(Fanal::StoredResult());
        EXPECT_EQ(stored->status, c.status);
        EXPECT_EQ(stored->RFull[1][2], Fanal::RFull[1][2]);
        EXPECT_TRUE(stored->FactorScores == Fanal::FactorScores);
        EXPECT_TRUE(stored->Loadings == Fanal::Loadings);
    }
}

TEST(FanalAnalyse, FailedInversionsTakeBackTheScores) {
    auto record = MakeCase({{10, 20}, {40, 35}, {70, 60}});
    const double big = 1e290;
    struct Case {
        const char* name;
        double upper; // RMatrix[1][2]
        double lower; // RMatrix[2][1]
        double loading;
        AnalysisStatus status;
    };
    const std::vector<Case> cases = {
        {"no pivot in column 2", 1.0, 1.0, 0.5, AnalysisStatus::Singular},
        {"entries overflow in the elimination", 1e200, 1e200, 0.5, AnalysisStatus::Overflow},
        // 1 - upper * lower is tiny: the inverse is finite but near the largest double, so the
        // score coefficients overflow.
        {"coefficients overflow", big, (1.0 - std::ldexp(1.0, -50)) / big, 1e10, AnalysisStatus::Overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalRun local;
        Fanal::AnalysisResult& result = local.result;
        PlantScoreSentinels(result.ScoreCoefs, result.FactorScores);
        result.ScaleStats[1] = {40.0, 30.0};
        result.ScaleStats[2] = {38.0, 20.0};
        local.work.RMatrix[1][2] = c.upper;
        local.work.RMatrix[2][1] = c.lower;
        for (int f = 1; f <= 3; ++f) {
            result.Loadings[f][1] = c.loading;
            result.Loadings[f][2] = c.loading;
        }
        EXPECT_EQ(Fanal::EstimateFactorScores(local.run, *record, 3, 2), c.status);
        EXPECT_TRUE(ScoresUntouched(result.ScoreCoefs, result.FactorScores));
        EXPECT_TRUE(WorkFinite(local.work));
        EXPECT_TRUE(ResultFinite(result));
        EXPECT_FALSE(Fanal::StatusMessage(c.status).empty());
    }

    // The coefficient case really has a finite inverse: only the sums overflow.
    LocalRun local;
    local.work.RMatrix[1][2] = big;
    local.work.RMatrix[2][1] = (1.0 - std::ldexp(1.0, -50)) / big;
    ASSERT_EQ(Fanal::InvertMatrix(local.run, 2), AnalysisStatus::Successful);
    EXPECT_GT(std::fabs(local.work.RInverse[1][2]), 1e300);
}

TEST_F(FanalStageTest, OverflowInTheEliminationClearsTheWorkingBlocks) {
    work.RMatrix[1][2] = 1e200;
    work.RMatrix[2][1] = 1e200;
    EXPECT_EQ(Fanal::InvertMatrix(run, 2), AnalysisStatus::Overflow);
    for (int i = 1; i <= 2; ++i) {
        for (int j = 1; j <= 2; ++j) {
            EXPECT_EQ(work.RMatrix[i][j], 0.0);
            EXPECT_EQ(work.RInverse[i][j], 0.0);
        }
    }
}

TEST_F(FanalTest, StateLifecycle) {
    Fanal::RFull[1][1] = 5.0;
    Fanal::CreateState(); // keeps blocks that exist
    EXPECT_EQ(Fanal::RFull[1][1], 5.0);
    Fanal::ReleaseState();
    EXPECT_FALSE(Fanal::StateExists());
    Fanal::ReleaseState(); // twice is harmless
    Fanal::ResetState();   // with no blocks, resets the rest

    // The entry point creates missing blocks rather than writing through a released one.
    const korva::responce record = korva::test::WorkedCase();
    EXPECT_TRUE(Fanal::RunAnalysis(record));
    EXPECT_TRUE(Fanal::StateExists());
    EXPECT_EQ(Fanal::RFull[1][1], 1.0);
    EXPECT_TRUE(Fanal::StatusMessage(AnalysisStatus::Successful).empty());
}
