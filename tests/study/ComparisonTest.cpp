// Comparing cases and the mean case, on cases small enough to check every number by hand.
#include "study/Comparison.h"

#include "WriteFailure.h"
#include "io/NumberText.h"
#include "study/CaseMatch.h"
#include "study/ComparisonJson.h"
#include "study/MeanCase.h"

#include "StudyCases.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace korva;
using namespace korva::study;
using test::StudyCaseOf;

namespace {

// Matches small cases by the text of their scales and concepts, then checks the means, standard
// deviations and distances computed from the match, their JSON form, and the mean case built from
// them. MatchCases has to succeed first: CompareCases, MeanCase and WriteComparisonJson all take
// the cases together with the match it filled. Concepts and scales are numbered from 1 in the
// order of the first case. The expected numbers are worked out by hand or recomputed by the plain
// definition.
const QStringList Scales = {"SCHÖN-HÄSSLICH", "AKTIV-PASSIV"};

// Case 3 lists its concepts the other way round, case 2 has one more: matching goes by text.
std::vector<StudyCase> ThreeCases() {
    // Each inner list holds one concept's ratings across the scales, in the order of that case's
    // own concepts. So MUTTER is {16, 28} in the third case although it stands second there.
    return {
        StudyCaseOf("vor.sed", Scales, {"MUTTER", "VATER"}, {{10, 20}, {50, 50}}),
        StudyCaseOf("nach.sed", Scales, {"MUTTER", "GELD", "VATER"}, {{13, 24}, {0, 0}, {50, 50}}),
        StudyCaseOf("dritter.sed", Scales, {"VATER", "MUTTER"}, {{20, 90}, {16, 28}}),
    };
}

TEST(Comparison, MeansSdsAndDistancesOfSmallCases) {
    const std::vector<StudyCase> cases = ThreeCases();
    CaseMatch match;
    QString error;
    ASSERT_TRUE(MatchCases(cases, match, error)) << error.toStdString();
    EXPECT_EQ(match.concepts, (std::vector<std::string>{"MUTTER", "VATER"}));
    // A left-out concept is noted with its text, which occurrence of that text it is, and the
    // number of the case that has it: GELD, first occurrence, case 2.
    EXPECT_EQ(match.leftOut, (std::vector<LeftOutConcept>{{"GELD", 1, 2}}));

    const Comparison c = CompareCases(cases, match);
    // MUTTER: 10, 13, 16 and 20, 24, 28. VATER: 50, 50, 20 and 50, 50, 90.
    EXPECT_DOUBLE_EQ(c.Mean(1, 1), 13);
    EXPECT_DOUBLE_EQ(c.Mean(1, 2), 24);
    EXPECT_DOUBLE_EQ(c.Mean(2, 1), 40);
    // (50 + 50 + 90) / 3; the mean is kept as a fraction here and is rounded only for the mean
    // case.
    EXPECT_DOUBLE_EQ(c.Mean(2, 2), 190.0 / 3);
    // The squares are divided by the number of cases less one, so three cases give a divisor of 2.
    EXPECT_DOUBLE_EQ(c.Sd(1, 1), 3);                // (9 + 0 + 9) / 2 = 9
    EXPECT_DOUBLE_EQ(c.Sd(1, 2), 4);                // (16 + 0 + 16) / 2 = 16
    EXPECT_DOUBLE_EQ(c.Sd(2, 1), std::sqrt(300.0)); // (100 + 100 + 400) / 2

    struct Expected {
        int a, b;
        double mutter, vater, total;
    };
    // Pairs come in the order 1-2, 1-3, 2-3. The total is the root of all squared differences, not
    // the sum of the concept distances: for pair 1-3 it is the root of 2600, about 50.99, and not
    // 10 + 50.
    const Expected expected[] = {
        {1, 2, 5, 0, 5},                                   // 3-4-5 on MUTTER, VATER the same
        {1, 3, 10, 50, std::sqrt(36.0 + 64 + 900 + 1600)}, // 6, 8 and 30, 40
        {2, 3, 5, 50, std::sqrt(9.0 + 16 + 900 + 1600)},
    };
    ASSERT_EQ(c.distances.size(), 3U);
    for (std::size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const Comparison::Pair& pair = c.distances[p];
        EXPECT_EQ(pair.a, expected[p].a);
        EXPECT_EQ(pair.b, expected[p].b);
        // perConcept is indexed from 0, unlike the concept numbers: entry 0 belongs to concept 1.
        EXPECT_DOUBLE_EQ(pair.perConcept[0], expected[p].mutter);
        EXPECT_DOUBLE_EQ(pair.perConcept[1], expected[p].vater);
        EXPECT_DOUBLE_EQ(pair.total, expected[p].total);
    }
    // The result lists concept numbers by falling distance. Pair 1-3 has 10 and 50, which puts
    // concept 2 first; pair 1-2 has 5 and 0, which keeps concept 1 in front.
    EXPECT_EQ(ConceptsByDistance(c.distances[1]), (std::vector<int>{2, 1})); // VATER moved most
    EXPECT_EQ(ConceptsByDistance(c.distances[0]), (std::vector<int>{1, 2}));
}

// The sums are taken in blocks of eight scales and the rest one by one: every count of scales around
// the blocks gives the sums of the plain definition, and each distance's text is that of its number.
TEST(Comparison, SquaresOfEveryCountOfScalesAndTheirTexts) {
    // One object serves all the scale counts, so texts made in an earlier round are also met again
    // in later ones.
    RootTexts roots([](std::string& text, double value) { text += io::FormatFixed(value, 2); });
    // 7 is all rest, 8 is one full block, 9 a block and one more, 17 two blocks and one more; 40
    // is five blocks without a rest.
    for (const int scaleCount : {1, 7, 8, 9, 16, 17, 40}) {
        SCOPED_TRACE(scaleCount);
        QStringList scales;
        for (int s = 1; s <= scaleCount; ++s) {
            scales << QString::number(s);
        }
        auto ratings = [&](int shift) {
            std::vector<std::vector<int>> answers(3, std::vector<int>(static_cast<std::size_t>(scaleCount)));
            for (std::size_t i = 0; i < 3; ++i) {
                for (std::size_t s = 0; s < answers[i].size(); ++s) {
                    // The remainder by 101 keeps ratings within 0 to 100. With a shift of 55 the
                    // second case is either 55 higher or, after wrapping round, 46 lower, so
                    // differences of both signs are squared.
                    answers[i][s] = static_cast<int>((i * 37 + s * 13 + static_cast<std::size_t>(shift)) % 101);
                }
            }
            return answers;
        };
        const std::vector<StudyCase> cases = {StudyCaseOf("a.sed", scales, {"A", "B", "C"}, ratings(0)),
                                              StudyCaseOf("b.sed", scales, {"A", "B", "C"}, ratings(55))};
        CaseMatch match;
        QString error;
        ASSERT_TRUE(MatchCases(cases, match, error)) << error.toStdString();
        const Comparison c = CompareCases(cases, match);
        // The vector is sized to the three concepts beforehand; PairSquares fills in one sum for
        // each and returns the sum over all of them.
        std::vector<int> squares(3);
        const long all = c.PairSquares(1, 2, squares);
        long expectedAll = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            int expected = 0;
            for (std::size_t s = 0; s < static_cast<std::size_t>(scaleCount); ++s) {
                const int d = ratings(0)[i][s] - ratings(55)[i][s];
                expected += d * d;
            }
            EXPECT_EQ(squares[i], expected) << i;
            expectedAll += expected;
            // The text made from the whole-number square sum must equal the one made from the
            // stored distance, or two outputs of the same pair could differ.
            EXPECT_EQ(roots.Of(squares[i]), io::FormatFixed(c.distances[0].perConcept[i], 2));
        }
        EXPECT_EQ(all, expectedAll);
        EXPECT_DOUBLE_EQ(c.distances[0].total, std::sqrt(static_cast<double>(expectedAll)));
    }
    EXPECT_EQ(roots.Of(0), "0.00");
    EXPECT_EQ(roots.Of(2), "1.41");
    // 400000 is forty scales with a difference of 100 each: 40 * 100 * 100.
    EXPECT_EQ(roots.Of(400000), "632.46");
    EXPECT_EQ(roots.Of(2), "1.41"); // once made, found again unchanged
}

TEST(Comparison, AConceptTwiceInACaseIsMatchedOccurrenceByOccurrence) {
    // The first case has ICH as concepts 1 and 3, the second has it once. Only the first
    // occurrence finds a partner, so the second one is left out.
    const std::vector<StudyCase> cases = {
        StudyCaseOf("a.sed", Scales, {"ICH", "MUTTER", "ICH"}, {{1, 1}, {2, 2}, {3, 3}}),
        StudyCaseOf("b.sed", Scales, {"MUTTER", "ICH"}, {{4, 4}, {5, 5}}),
    };
    CaseMatch match;
    QString error;
    ASSERT_TRUE(MatchCases(cases, match, error));
    EXPECT_EQ(match.concepts, (std::vector<std::string>{"ICH", "MUTTER"}));
    EXPECT_EQ(match.leftOut, (std::vector<LeftOutConcept>{{"ICH", 2, 1}}));
    // ICH is in the result: the note names the one left out by its place.
    EXPECT_EQ(LeftOutNote(match), "Nicht in allen Fällen und daher ausgelassen: „ICH“ (zum 2. Mal in Fall 1).");
    // Rating takes the index of the case from 0, but concept and scale from 1 in the numbering of
    // the match. For case index 1, concept 1 is ICH, which stands second in that file and was
    // rated 5.
    EXPECT_EQ(match.Rating(cases, 0, 1, 1), 1); // the first ICH, not the second
    EXPECT_EQ(match.Rating(cases, 1, 1, 1), 5);
}

// Texts typed on different systems: composed and decomposed umlauts, blanks around them. Cases are
// matched by what the texts say; the result keeps the first case's texts as they are written.
TEST(Comparison, TextsAreMatchedInOneNormalFormWithoutBlanksAround) {
    const QString composed = QStringLiteral("M\u00dcTTER");
    // A plain U followed by a combining diaeresis: it looks the same as the single character above
    // but has different bytes, so comparing the raw strings would not match them.
    const QString decomposed = QStringLiteral("MU\u0308TTER");
    const std::vector<StudyCase> cases = {
        StudyCaseOf("a.sed", {"SCHÖN-HÄSSLICH", "AKTIV-PASSIV"}, {composed, "VATER"}, {{1, 1}, {2, 2}}),
        StudyCaseOf("b.sed", {QStringLiteral("SCHO\u0308N-HÄSSLICH "), " AKTIV-PASSIV"}, {"VATER ", decomposed},
                    {{3, 3}, {4, 4}}),
    };
    CaseMatch match;
    QString error;
    ASSERT_TRUE(MatchCases(cases, match, error)) << error.toStdString();
    // The texts come from the first case, without the blanks that the second one carries.
    EXPECT_EQ(match.concepts, (std::vector<std::string>{composed.toStdString(), "VATER"}));
    EXPECT_EQ(match.scales, (std::vector<std::string>{"SCHÖN-HÄSSLICH", "AKTIV-PASSIV"}));
    EXPECT_TRUE(match.leftOut.empty());
    EXPECT_EQ(match.Rating(cases, 1, 1, 1), 4); // MÜTTER of the second case is its second concept
    // The normal form is the composed one.
    EXPECT_EQ(MatchingText(decomposed.toStdString()), composed.toStdString());
}

TEST(Comparison, CasesThatDoNotGoTogetherAreRefusedWithAMessage) {
    const std::vector<StudyCase> good = ThreeCases();
    StudyCase interrupted = good[1];
    // The position is the next open item: concept 2, scale 2 of two scales means 1 * 2 + 1 = 3
    // answers given, out of 3 * 2 = 6.
    interrupted.record.CurConcept = 2;
    interrupted.record.CurScale = 2;
    // The file name holds a placeholder of QString::arg. It must come out of the message unchanged
    // and not be replaced by one of the other texts.
    const StudyCase renamed = StudyCaseOf("anders%1.sed", {"SCHÖN-HÄSSLICH", "LAUT-LEISE"}, {"MUTTER"}, {{1, 2}});
    const StudyCase shorter = StudyCaseOf("kurz.sed", {"SCHÖN-HÄSSLICH"}, {"MUTTER"}, {{1}});
    const StudyCase longer =
        StudyCaseOf("lang.sed", {"SCHÖN-HÄSSLICH", "AKTIV-PASSIV", "LAUT-LEISE"}, {"MUTTER"}, {{1, 2, 3}});
    // Its scales fit, so matching gets past the scale checks and fails only because ARBEIT occurs
    // in no other case.
    const StudyCase other = StudyCaseOf("fremd.sed", Scales, {"ARBEIT"}, {{1, 2}});

    struct Case {
        const char* name;
        std::vector<StudyCase> cases;
        const char* message;
    };
    const Case cases[] = {
        {"none", {}, "mindestens zwei Fälle nötig; es ist keiner angegeben"},
        {"one", {good[0]}, "mindestens zwei Fälle nötig; es ist nur einer angegeben"},
        {"interrupted", {good[0], interrupted}, "Fall 2 („nach.sed“) ist nicht abgeschlossen (3 von 6 Antworten"},
        {"scale renamed",
         {good[0], good[2], renamed},
         "Skala 2 heißt in Fall 1 („vor.sed“) „AKTIV-PASSIV“, in Fall 3 („anders%1.sed“) aber „LAUT-LEISE“"},
        {"scale missing",
         {good[0], shorter},
         "In Fall 2 („kurz.sed“) fehlt Skala 2 („AKTIV-PASSIV“) von Fall 1 („vor.sed“)."},
        {"scale added",
         {good[0], longer},
         "Fall 2 („lang.sed“) hat eine Skala 3 („LAUT-LEISE“), die Fall 1 („vor.sed“) nicht hat."},
        {"no common concept", {good[0], good[1], other}, "Kein Begriff kommt in allen Fällen vor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaseMatch match;
        // A refused match must leave the caller's result as it was; this entry shows whether
        // anything was written to it.
        match.concepts = {"bleibt"};
        QString error;
        EXPECT_FALSE(MatchCases(c.cases, match, error));
        EXPECT_NE(error.toStdString().find(c.message), std::string::npos) << error.toStdString();
        EXPECT_EQ(match.concepts, std::vector<std::string>{"bleibt"});
    }
}

TEST(MeanCase, RoundsHalvesToEven) {
    // Exact halves go to the even neighbour: 25 / 2 = 12.5 gives 12, but 27 / 2 = 13.5 gives 14.
    // Other fractions round to the nearest: 10 / 3 gives 3 and 11 / 3 gives 4.
    const struct {
        long sum, count;
        int mean;
    } cases[] = {{25, 2, 12}, {27, 2, 14},   {10, 3, 3},   {11, 3, 4},
                 {0, 5, 0},   {199, 2, 100}, {197, 2, 98}, {150, 4, 38}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundedMean(c.sum, c.count), c.mean) << c.sum << " / " << c.count;
    }
}

TEST(MeanCase, IsACompleteCaseOfTheCommonConceptsThatReadsBack) {
    const std::vector<StudyCase> cases = ThreeCases();
    CaseMatch match;
    QString error;
    ASSERT_TRUE(MatchCases(cases, match, error));
    // The test date is handed in, so the result does not depend on the day the test runs.
    const responce mean = MeanCase(cases, match, QDate(2026, 12, 16));
    EXPECT_EQ(mean.Name, "Mittelwert aus 3 Fällen");
    EXPECT_EQ(mean.BirthDate, "");
    EXPECT_EQ(mean.TestDate, "16.12.2026");
    ASSERT_EQ(mean.ScaleCount, 2);
    ASSERT_EQ(mean.ConceptCount, 2);
    // Index 2 is the second scale: the record's arrays count from 1.
    EXPECT_EQ(mean.ScaleNames[2], "AKTIV-PASSIV");
    EXPECT_EQ(mean.ConceptNames[2], "VATER");
    EXPECT_EQ(mean.Ratings[1][1], 13);
    EXPECT_EQ(mean.Ratings[2][2], 63); // 190 / 3
    EXPECT_TRUE(IsComplete(mean));

    QTemporaryDir dir;
    const QString path = dir.filePath("mittel.sed");
    // An empty text means the file was written; otherwise the failure shows up in the assertion's
    // output.
    ASSERT_EQ(test::WriteFailure(WriteStudyCase(path, mean)), "");
    StudyCase read;
    ASSERT_FALSE(ReadStudyCase(path, read));
    EXPECT_TRUE(IsComplete(read.record));
    // The means were rounded to whole ratings before writing, so the file gives back exactly the
    // same values.
    EXPECT_EQ(read.record.Ratings, mean.Ratings);
}

TEST(ComparisonJson, HasTheKeysInOrderAndTheNumbersOfTheComparison) {
    const std::vector<StudyCase> cases = ThreeCases();
    CaseMatch match;
    QString error;
    ASSERT_TRUE(MatchCases(cases, match, error));
    std::string json;
    // The pairs computed one by one as they are written, as `korva compare --json` does.
    ASSERT_TRUE(
        WriteComparisonJson(cases, CompareCases(cases, match, Pairs::OnDemand), [&json](std::string_view piece) {
            json += piece;
            // Returning true asks for the next piece; the pieces are joined because a key may be
            // looked for across their borders.
            return true;
        }));

    // The text opens with a brace, so even the first key lies beyond position 0 and the strict
    // comparison holds from the start.
    std::size_t last = 0;
    for (const char* key : {"\"cases\":", "\"names\":", "\"scales\":", "\"concepts\":", "\"mean\":", "\"sd\":",
                            "\"distances\":", "{\"a\": 1, \"b\": 2, \"perConcept\": [5, 0], \"total\": 5}"}) {
        const std::size_t at = json.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    QJsonParseError parseError;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError).object();
    ASSERT_EQ(parseError.error, QJsonParseError::NoError);
    // Exactly the seven keys searched for above, so an additional one would be noticed.
    EXPECT_EQ(o.size(), 7);
    EXPECT_EQ(o["cases"].toArray().at(2).toString(), "dritter.sed");
    EXPECT_EQ(o["concepts"].toArray().at(1).toString(), "VATER");
    // Compared without tolerance: the text must carry enough digits for 190 / 3 to come back as
    // the same double.
    EXPECT_EQ(o["mean"].toArray().at(1).toArray().at(1).toDouble(), 190.0 / 3); // read back exactly
    EXPECT_EQ(o["sd"].toArray().at(0).toArray().at(1).toDouble(), 4);
    const QJsonObject pair = o["distances"].toArray().at(2).toObject();
    EXPECT_EQ(pair["a"].toInt(), 2);
    EXPECT_EQ(pair["b"].toInt(), 3);
    // 9 + 16 from MUTTER and 900 + 1600 from VATER, for the pair 2-3.
    EXPECT_EQ(pair["total"].toDouble(), std::sqrt(2525.0));
}

} // namespace
