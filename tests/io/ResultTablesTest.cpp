// The one model of the result tables: the texts of every cell of the worked case, the scores left out of
// a result without them, and the counts of the record, not of the arrays.
#include "io/ResultTables.h"

#include "WorkedCase.h"

#include <gtest/gtest.h>

using namespace korva;

TEST(ResultTables, TheWorkedCaseCellByCell) {
    const responce record = test::WorkedCase({"A-B", "C-D", "E-F"});
    const Fanal::AnalysisResult result = Fanal::Analyse(record);
    ASSERT_TRUE(result.Successful());
    const io::ResultTables t = io::MakeResultTables(record, result);

    EXPECT_EQ(t.eigenvalueHeads, QStringList({"1. E-Wert", "2. E-Wert", "3. E-Wert", "4. E-Wert", "5. E-Wert"}));
    EXPECT_EQ(t.factorHeads, QStringList({"1. Faktor", "2. Faktor", "3. Faktor", "4. Faktor", "5. Faktor", "h^2"}));
    EXPECT_EQ(t.correlationHeads, QStringList({"1.Skala", "2.Skala", "3.Skala"}));
    EXPECT_EQ(t.scoreHeads, QStringList({"1. Faktor", "2. Faktor", "3. Faktor"}));
    EXPECT_EQ(t.eigenvalues[0], QStringLiteral("2.06"));
    EXPECT_EQ(t.eigenvalues[2], QStringLiteral("0.02"));
    ASSERT_EQ(t.loadings.size(), 3u);
    ASSERT_EQ(t.loadings[0].size(), 6);
    EXPECT_EQ(t.loadings[2][5], QStringLiteral("0.4029")); // h^2 of scale 3
    ASSERT_EQ(t.correlations.size(), 3u);
    EXPECT_EQ(t.correlations[1][1], QStringLiteral("1.00"));
    EXPECT_EQ(t.correlations[0][1], t.correlations[1][0]);
    ASSERT_EQ(t.statistics.size(), 3u);
    EXPECT_EQ(t.statistics[0], QStringList({"52.50", "35.00"}));
    ASSERT_EQ(t.scores.size(), 4u);
    EXPECT_TRUE(t.scores[0][0].startsWith(QStringLiteral("-2.43"))) << t.scores[0][0].toStdString();
    EXPECT_EQ(io::NumberedLabel(12, "MUTTER"), QStringLiteral("12. MUTTER"));
}

TEST(ResultTables, WithoutScoresAndBeyondTheArrays) {
    // A singular matrix (scales 1 and 3 rise and fall together, as do 2 and 4): correlations and
    // factors, no scores.
    responce singular;
    singular.ScaleCount = 4;
    singular.ConceptCount = 3;
    const int rows[3][4] = {{0, 50, 0, 50}, {100, 0, 50, 0}, {0, 50, 0, 50}};
    for (int c = 1; c <= 3; ++c) {
        for (int s = 1; s <= 4; ++s) {
            singular.Ratings[c][s] = static_cast<std::uint8_t>(rows[c - 1][s - 1]);
        }
    }
    const Fanal::AnalysisResult noScores = Fanal::Analyse(singular);
    ASSERT_EQ(noScores.status, Fanal::AnalysisStatus::Singular);
    const io::ResultTables t = io::MakeResultTables(singular, noScores);
    EXPECT_EQ(t.loadings.size(), 4u);
    EXPECT_TRUE(t.scores.empty());

    // The record's counts decide the size, at most what the arrays hold.
    responce large = test::WorkedCase();
    large.ScaleCount = 200;
    large.ConceptCount = 41;
    const io::ResultTables clamped = io::MakeResultTables(large, Fanal::Analyse(test::WorkedCase()));
    EXPECT_EQ(clamped.loadings.size(), 40u);
    EXPECT_EQ(clamped.correlations[39].size(), 40);
    EXPECT_EQ(clamped.scores.size(), 40u);
}
