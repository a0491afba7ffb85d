#include "case/CaseState.h"

#include <gtest/gtest.h>

using namespace korva;
using cases::CreateCaseState;
using cases::ReleaseCaseState;
using cases::ResetCaseState;

TEST(CaseState, CreateGivesEmptyRecordAndClearedFlags) {
    ResetCaseState();
    ASSERT_NE(CaseData, nullptr);
    EXPECT_TRUE(CaseData->Name.empty());
    EXPECT_EQ(CaseData->ScaleCount, 0);
    EXPECT_EQ(CaseData->CurConcept, 0);
    EXPECT_FALSE(CaseComplete);
    EXPECT_FALSE(ResultsReady);

    // Ratings[c][s]: the concept comes first, both 1-based, the whole 40 x 40 block is addressable.
    CaseData->Ratings[1][40] = 7;
    CaseData->Ratings[40][1] = 9;
    EXPECT_EQ(CaseData->Ratings[1][40], 7);
    EXPECT_EQ(CaseData->Ratings[40][1], 9);

    ReleaseCaseState();
    EXPECT_EQ(CaseData, nullptr);
    ReleaseCaseState(); // the exit command may run after a failed start: releasing twice is harmless
    CreateCaseState();
    EXPECT_EQ(CaseData->Ratings[1][40], 0);
}
