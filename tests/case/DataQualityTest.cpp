// The figures behind the hints on the quality of the answers, on small cases made to show each one.
#include "case/DataQuality.h"
#include "case/QualityHints.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

using namespace korva;
using cases::AssessDataQuality;
using cases::DataQuality;
using cases::DescribeDataQuality;
using cases::DurationText;
using cases::QualityHints;
using cases::SharePercent;
using cases::SpreadOf;
using cases::TimeSpread;

namespace {

// A complete case: one row of answers per concept, and the times beside them (-1: none).
responce CaseOf(std::initializer_list<std::vector<int>> ratings, std::initializer_list<std::vector<int>> times = {}) {
    responce r;
    int c = 0;
    for (const std::vector<int>& row : ratings) {
        ++c;
        r.ScaleCount = static_cast<std::uint8_t>(row.size());
        for (std::size_t s = 0; s < row.size(); ++s) {
            r.Ratings[c][static_cast<int>(s) + 1] = static_cast<std::uint8_t>(row[s]);
        }
    }
    r.ConceptCount = static_cast<std::uint8_t>(c);
    c = 0;
    for (const std::vector<int>& row : times) {
        ++c;
        for (std::size_t s = 0; s < row.size(); ++s) {
            if (row[s] >= 0) {
                r.ResponseTimes[c][static_cast<int>(s) + 1] = row[s];
            }
        }
    }
    r.CurConcept = static_cast<std::uint8_t>(r.ConceptCount + 1);
    r.CurScale = static_cast<std::uint8_t>(r.ScaleCount + 1);
    return r;
}

} // namespace

TEST(DataQuality, MedianAndQuartilesInterpolateBetweenTimes) {
    const struct {
        std::vector<int> times;
        double q1, median, q3;
    } cases[] = {
        {{700}, 700, 700, 700},
        {{400, 100, 300, 200}, 175, 250, 325}, // any order
        {{1, 2, 3, 4, 5}, 2, 3, 4},
        {{1000, 1000, 1000, 90000}, 1000, 1000, 23250}, // one long pause moves the upper quartile only
    };
    for (const auto& c : cases) {
        const TimeSpread t = SpreadOf(c.times);
        EXPECT_EQ(t.count, static_cast<int>(c.times.size()));
        EXPECT_DOUBLE_EQ(t.lowerQuartile, c.q1) << c.times.size();
        EXPECT_DOUBLE_EQ(t.median, c.median) << c.times.size();
        EXPECT_DOUBLE_EQ(t.upperQuartile, c.q3) << c.times.size();
    }
    EXPECT_EQ(SpreadOf({}).count, 0);
}

TEST(DataQuality, EachHintOnACaseMadeToShowIt) {
    // Concept 1: the same answer everywhere (48..53, 5 points apart) and all in the middle; concept 2:
    // spread 6 points, just not the same; concept 3: answers across the track, two on the edges of the
    // middle (45 and 55) and two just outside it.
    const responce r = CaseOf({{48, 50, 50, 52, 53}, {40, 46, 44, 43, 41}, {0, 45, 55, 44, 56}},
                              {{250, 299, 300, 1000, -1}, {2000, 4000, 3000, -1, -1}, {-1, -1, -1, 5000, 100}});
    const DataQuality q = AssessDataQuality(r);
    EXPECT_EQ(q.answers, 15);
    EXPECT_EQ(q.timed, 9);
    EXPECT_EQ(q.totalMs, 250 + 299 + 300 + 1000 + 2000 + 4000 + 3000 + 5000 + 100);
    EXPECT_EQ(q.fast, 3); // 250, 299 and 100; 300 is not faster than 300
    EXPECT_EQ(q.fastByConcept, std::vector<int>({2, 0, 1}));
    EXPECT_EQ(q.overall.count, 9);
    EXPECT_DOUBLE_EQ(q.overall.median, 1000);
    ASSERT_EQ(q.byConcept.size(), 3u);
    EXPECT_EQ(q.byConcept[0].count, 4);
    EXPECT_DOUBLE_EQ(q.byConcept[0].median, 299.5);
    EXPECT_DOUBLE_EQ(q.byConcept[1].median, 3000);
    EXPECT_DOUBLE_EQ(q.byConcept[1].lowerQuartile, 2500);
    EXPECT_EQ(q.byConcept[2].count, 2);

    EXPECT_TRUE(q.sameAnswerChecked);
    ASSERT_EQ(q.sameAnswer.size(), 1u);
    EXPECT_EQ(q.sameAnswer[0].conceptNo, 1);
    EXPECT_EQ(q.sameAnswer[0].lowest, 48);
    EXPECT_EQ(q.sameAnswer[0].highest, 53);

    EXPECT_EQ(q.middle, 5 + 1 + 2); // 46 in concept 2; 45 and 55 in concept 3
    EXPECT_DOUBLE_EQ(SharePercent(q.middle, q.answers), 800.0 / 15);
}

TEST(DataQuality, FewScalesAndNoTimesAskNothingOfThem) {
    // Four scales: one answer everywhere is not looked for. No times: none of their figures.
    const DataQuality q = AssessDataQuality(CaseOf({{50, 50, 50, 50}, {0, 100, 0, 100}}));
    EXPECT_FALSE(q.sameAnswerChecked);
    EXPECT_TRUE(q.sameAnswer.empty());
    EXPECT_EQ(q.timed, 0);
    EXPECT_EQ(q.overall.count, 0);
    EXPECT_EQ(q.fast, 0);
    EXPECT_EQ(q.totalMs, 0);
    EXPECT_EQ(q.middle, 4);
    EXPECT_EQ(SharePercent(q.fast, q.timed), 0.0);
}

TEST(QualityHints, SayWhatTheFiguresOfTheCaseAre) {
    responce r = CaseOf({{48, 50, 50, 52, 53}, {0, 100, 45, 20, 80}}, {{200, 1000, 1500, 2000, -1}, {}});
    r.ConceptNames[1] = "MUTTER %2"; // a percent sign and digit of the participant's text stay as typed
    r.ConceptNames[2] = "VATER";
    const QualityHints h = DescribeDataQuality(r);
    EXPECT_EQ(h.title, "Hinweise zur Datenqualität");
    ASSERT_EQ(h.parts.size(), 4u);
    const QualityHints::Part& times = h.parts[0];
    EXPECT_EQ(times.heading, "Antwortzeiten");
    ASSERT_EQ(times.facts.size(), 2u);
    EXPECT_TRUE(times.facts[0].second.startsWith("5 s (die Summe der Antwortzeiten"))
        << times.facts[0].second.toStdString();
    EXPECT_TRUE(times.facts[1].second.startsWith("4 von 10 (ohne Zeit sind")) << times.facts[1].second.toStdString();
    ASSERT_EQ(times.table.size(), 4u); // header, two concepts, all
    EXPECT_EQ(times.table[1], QStringList({"1. MUTTER %2", "4", "800", "1250", "1625", "1"}));
    EXPECT_EQ(times.table[2], QStringList({"2. VATER", "0", "–", "–", "–", "0"}));
    EXPECT_EQ(times.table[3].front(), "Alle Begriffe");
    EXPECT_EQ(h.parts[1].facts[0].second, "1 von 4 Antworten mit Zeit (25.0 %)");
    EXPECT_EQ(h.parts[2].facts[0].second, "1. MUTTER %2 (Antworten von 48 bis 53)");
    EXPECT_EQ(h.parts[3].facts[0].second, "6 von 10 Antworten (60.0 %)");

    // No times and only four scales: each part says so instead of showing figures.
    const QualityHints none = DescribeDataQuality(CaseOf({{50, 50, 50, 50}}));
    ASSERT_EQ(none.parts.size(), 3u);
    EXPECT_TRUE(none.parts[0].table.empty());
    EXPECT_TRUE(none.parts[0].text.contains("keine Zeiten")) << none.parts[0].text.toStdString();
    EXPECT_TRUE(none.parts[1].facts.empty());
    EXPECT_TRUE(none.parts[1].text.contains("erst ab 5 Skalen")) << none.parts[1].text.toStdString();
}

TEST(QualityHints, DurationsInMinutesAndSeconds) {
    const std::pair<long long, const char*> cases[] = {{0, "0 s"},
                                                       {499, "0 s"},
                                                       {59'499, "59 s"},
                                                       {59'500, "1 min 0 s"},
                                                       {252'000, "4 min 12 s"},
                                                       {4'000'000, "66 min 40 s"}};
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(DurationText(ms), QString::fromUtf8(text)) << ms;
    }
}
