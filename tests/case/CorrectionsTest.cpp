// Corrections recorded from the answers before and after a save: one per changed item, further ones of
// the same item added, the original answer and the time for people.
#include "case/Corrections.h"

#include "CaseFixtures.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace korva;
using cases::CorrectionsOf;
using cases::CorrectionTimeText;
using cases::OriginalAnswer;
using cases::RecordCorrections;

namespace {

// Complete, with the answers 10, 20 (concept 1) and 30, 40 (concept 2).
responce TwoByTwo() {
    return test::BuildCase(
        {"A-B", "C-D"}, {"X", "Y"}, [](int c, int s) { return 20 * (c - 1) + 10 * s; }, 4);
}

const QDateTime Morning(QDate(2026, 12, 16), QTime(10, 15, 42, 123), QTimeZone(3600));

TEST(Corrections, EveryChangedItemIsRecordedOnceWithItsTime) {
    responce r = TwoByTwo();
    const RatingMatrix before = r.Ratings;
    EXPECT_EQ(RecordCorrections(r, before, Morning), 0); // saved without a change
    EXPECT_TRUE(r.Corrections.empty());

    r.Ratings[2][1] = 35;
    r.Ratings[1][2] = 0;
    r.Ratings[1][1] = 10; // typed again as it was
    EXPECT_EQ(RecordCorrections(r, before, Morning), 2);
    // In the order of the table, concept by concept; the time with its offset, to the second.
    EXPECT_EQ(r.Corrections, (std::vector<Correction>{{1, 2, 20, 0, "2026-12-16T10:15:42+01:00"},
                                                      {2, 1, 30, 35, "2026-12-16T10:15:42+01:00"}}));

    // A second correction of the same item adds to the list; the original answer stays the first one.
    const RatingMatrix second = r.Ratings;
    r.Ratings[1][2] = 5;
    EXPECT_EQ(RecordCorrections(r, second, Morning.addDays(1).toUTC()), 1);
    ASSERT_EQ(r.Corrections.size(), 3u);
    EXPECT_EQ(r.Corrections[2], (Correction{1, 2, 0, 5, "2026-12-17T09:15:42Z"}));
    EXPECT_EQ(CorrectionsOf(r, 1, 2).size(), 2u);
    EXPECT_EQ(OriginalAnswer(r, 1, 2), 20);
    EXPECT_EQ(OriginalAnswer(r, 2, 1), 30);
    EXPECT_EQ(OriginalAnswer(r, 2, 2), std::nullopt);
    EXPECT_TRUE(CorrectionsOf(r, 2, 2).empty());
}

TEST(Corrections, TheTimeIsShownAsTheClockShowedIt) {
    const struct {
        const char* at;
        const char* shown;
    } cases[] = {
        {"2026-12-16T10:15:42+01:00", "16.12.2026 10:15"},
        {"2026-12-16T23:59:59-05:30", "16.12.2026 23:59"}, // not moved to another day by the zone
        {"2026-12-16T09:15:42Z", "16.12.2026 09:15"},
        {"kaputt", "kaputt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorrectionTimeText({1, 1, 0, 1, c.at}), QString::fromUtf8(c.shown)) << c.at;
    }
}

} // namespace
