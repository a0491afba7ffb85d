// The hints on a factor solution that cannot be trusted as it stands, and the shares of the variance.
#include "analysis/SolutionChecks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace korva;

namespace {

using Code = SolutionWarningCode;

// Reduces the warnings to their codes in the order given, so that one comparison catches a
// missing, an extra and a misplaced warning.
std::vector<Code> Codes(const std::vector<SolutionWarning>& warnings) {
    std::vector<Code> codes;
    for (const SolutionWarning& w : warnings) {
        codes.push_back(w.code);
    }
    return codes;
}

// Defaults that raise no warning themselves: the eigenvalues fall at every step and each
// communality stays below 1. A case can then change one input and show its effect alone.
const std::array<double, 5> Falling{4.2, 2.1, 1.0, 0.5, 0.25};
const std::vector<double> Sound(13, 0.8);

} // namespace

TEST(SolutionChecksTest, EachWarningOnItsCaseInTheListedOrder) {
    // Several values lie above 1, yet the case expects a single Heywood warning for the whole
    // solution.
    const std::vector<double> heywood{0.8, 1.0, 1.0000001, 0.5, 1.3, 0.9};
    // The rises to 1.2 and to 1.5 are likewise reported together in one warning.
    const std::array<double, 5> rising{3.0, 1.0, 1.0, 1.2, 1.5}; // equal is no rise
    // Neighbouring cases mark the limits: six concepts and five scales pass without a warning,
    // five concepts or four scales bring one. The last case sets off all the checks and so fixes
    // their order.
    const struct {
        const char* what;
        int concepts, scales;
        std::array<double, 5> eigenvalues;
        std::vector<double> communalities;
        std::vector<Code> expected;
    } cases[] = {
        {"sound 13 x 13", 13, 13, Falling, Sound, {}},
        {"six concepts, five scales", 6, 5, Falling, std::vector<double>(5, 0.9), {}},
        {"five concepts", 5, 13, Falling, Sound, {Code::FewConcepts}},
        {"four scales", 13, 4, Falling, std::vector<double>(4, 0.9), {Code::FewScales}},
        {"h2 above 1", 13, 6, Falling, heywood, {Code::Heywood}},
        {"rising", 13, 13, rising, Sound, {Code::EigenvaluesRising}},
        {"all four",
         4,
         3,
         {2.0, 0.5, 0.1, 0.3, 0.0},
         {1.2, 0.9, 0.9},
         {Code::FewConcepts, Code::FewScales, Code::Heywood, Code::EigenvaluesRising}},
    };
    for (const auto& c : cases) {
        const std::vector<SolutionWarning> warnings =
            CheckSolution(c.concepts, c.scales, c.eigenvalues, c.communalities);
        EXPECT_EQ(Codes(warnings), c.expected) << c.what;
        // Here a message just has to exist; the next test checks the wording.
        for (const SolutionWarning& w : warnings) {
            EXPECT_FALSE(w.message.empty()) << c.what;
        }
    }
}

TEST(SolutionChecksTest, MessagesNameTheCountsScalesAndFactors) {
    // The empty second name tests the fallback to the bare number. The list has six entries for
    // both calls, although the first call has four scales.
    const std::vector<std::string> names{"GUT-SCHLECHT", "", "HART-WEICH", "LAUT-LEISE", "ALT-JUNG", "A-B"};
    const std::vector<double> communalities{1.04123, 0.5, 0.9, 0.7, 0.6, 1.5};
    const std::array<double, 5> rising{3.0, 1.0, 1.2, 0.4, 0.5};
    const std::vector<SolutionWarning> w = CheckSolution(3, 4, rising, communalities, names);
    // ASSERT, because the lines below index w[0] to w[3].
    ASSERT_EQ(Codes(w),
              (std::vector<Code>{Code::FewConcepts, Code::FewScales, Code::Heywood, Code::EigenvaluesRising}));
    EXPECT_NE(w[0].message.find("nur 3 Begriffe"), std::string::npos) << w[0].message;
    // The limit is one factor fewer than there are concepts, so 3 concepts allow 2.
    EXPECT_NE(w[0].message.find("höchstens 2 Faktoren"), std::string::npos) << w[0].message;
    EXPECT_NE(w[0].message.find("die ersten 2 Faktoren"), std::string::npos) << w[0].message;
    EXPECT_NE(w[1].message.find("nur 4 Skalen"), std::string::npos) << w[1].message;
    EXPECT_NE(w[1].message.find("höchstens 4 Faktoren"), std::string::npos) << w[1].message;
    // Only the case's scales count: the sixth h² lies beyond the four scales.
    EXPECT_EQ(w[2].numbers, std::vector<int>{1});
    // The value appears with four decimals, so 1.04123 becomes 1.0412.
    EXPECT_NE(w[2].message.find("Skala 1 „GUT-SCHLECHT“ (1.0412)"), std::string::npos) << w[2].message;
    // The numbers are 1-based factors whose eigenvalue exceeds the one before: 1.0 to 1.2 at
    // factor 3 and 0.4 to 0.5 at factor 5.
    EXPECT_EQ(w[3].numbers, (std::vector<int>{3, 5}));
    EXPECT_NE(w[3].message.find("Die Eigenwerte steigen beim 3. und 5. Faktor"), std::string::npos) << w[3].message;
    // The advice stops before the first rise, 3 - 1 = 2, whatever rises follow later.
    EXPECT_NE(w[3].message.find("die ersten 2 Faktoren"), std::string::npos) << w[3].message;

    // Two concepts allow one factor; a scale without a text goes by its number.
    const std::vector<double> twoHeywood{0.2, 1.1, 0.3, 1.2, 0.1, 0.1};
    const std::vector<SolutionWarning> two = CheckSolution(2, 6, Falling, twoHeywood, names);
    EXPECT_NE(two[0].message.find("höchstens einen Faktor"), std::string::npos) << two[0].message;
    EXPECT_NE(two[0].message.find("nur den ersten Faktor"), std::string::npos) << two[0].message;
    // Six scales and falling eigenvalues add no warnings of their own, so the Heywood warning
    // comes second here, at index 1.
    EXPECT_NE(two[1].message.find("Skala 2 (1.1000) und Skala 4 „LAUT-LEISE“ (1.2000)"), std::string::npos)
        << two[1].message;
    const std::array<double, 5> oneRise{3.0, 1.0, 0.5, 0.4, 0.45};
    // Called without names, and with the rise as its sole fault, so its warning is at index 0. The
    // rise is at factor 5, which leaves the first 4.
    const std::vector<SolutionWarning> one = CheckSolution(13, 6, oneRise, std::vector<double>(6, 0.5));
    EXPECT_NE(one[0].message.find("Der Eigenwert steigt beim 5. Faktor wieder an: er ist größer als der des 4. "
                                  "Faktors."),
              std::string::npos)
        << one[0].message;
    EXPECT_NE(one[0].message.find("die ersten 4 Faktoren"), std::string::npos) << one[0].message;
    EXPECT_STREQ(SolutionWarningName(Code::FewConcepts), "fewConcepts");
    EXPECT_STREQ(SolutionWarningName(Code::FewScales), "fewScales");
    EXPECT_STREQ(SolutionWarningName(Code::Heywood), "heywood");
    EXPECT_STREQ(SolutionWarningName(Code::EigenvaluesRising), "eigenvaluesRising");
}

TEST(SolutionChecksTest, VarianceSharesAreEigenvaluesOverTheScales) {
    // The divisor is the number of scales, not the sum of the eigenvalues, since each standardised
    // scale adds a variance of 1: 5.2 / 13 = 0.4. A negative eigenvalue keeps its sign, so -0.13
    // gives -0.01.
    const std::array<double, 5> shares = VarianceShares(std::array<double, 5>{5.2, 2.6, 1.3, 0.65, -0.13}, 13);
    // Exact equality works because the expected values come from the same divisions.
    EXPECT_EQ(shares, (std::array<double, 5>{5.2 / 13, 2.6 / 13, 1.3 / 13, 0.65 / 13, -0.13 / 13}));
}
