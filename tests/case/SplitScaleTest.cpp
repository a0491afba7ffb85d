/*
 * Runs a table of scale texts through korva::SplitScale and compares both poles it returns; a text
 * without a hyphen comes back whole as the right pole, with the left one empty.
 */
#include "case/SplitScale.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* text;
    const char* left;
    const char* right;
};

TEST(SplitScale, CutsAtTheFirstHyphen) {
    const SplitCase cases[] = {
        {"LUSTIG-TRAURIG", "LUSTIG", "TRAURIG"},
        {"SCHÖN-HÄSSLICH", "SCHÖN", "HÄSSLICH"},
        {"A-B-C", "A", "B-C"}, // further hyphens stay in the right pole
        {"OHNEBINDESTRICH", "", "OHNEBINDESTRICH"},
        {"", "", ""},
        {"-RECHTS", "", "RECHTS"},
        {"LINKS-", "LINKS", ""},
        {"-", "", ""},
        {" WARM - KALT ", " WARM ", " KALT "}, // spaces are kept as typed
    };
    for (const SplitCase& c : cases) {
        // Decoding as UTF-8 on both sides keeps the umlauts comparable.
        const auto [left, right] = korva::SplitScale(QString::fromUtf8(c.text));
        EXPECT_EQ(left, QString::fromUtf8(c.left)) << c.text;
        EXPECT_EQ(right, QString::fromUtf8(c.right)) << c.text;
    }
}

} // namespace
