/*
 * Checks how numbers and strings become text: fixed decimals, the shortest form that reads back to
 * the same double, and quoted JSON strings.
 */
#include "io/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>

using namespace korva;

TEST(NumberText, FixedDecimalsWithAPointWhateverTheLocale) {
    // A comma locale, where present, must not change the output.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit: 0.12
    // and 0.38. A negative value that rounds to zero loses its sign.
    const Case cases[] = {
        {2.5349, 2, "2.53"}, {-0.41, 2, "-0.41"},    {1.0, 2, "1.00"},     {0.79604, 4, "0.7960"},
        {-0.004, 2, "0.00"}, {-0.0, 4, "0.0000"},    {0.125, 2, "0.12"},   {0.375, 2, "0.38"},
        {1234.5, 0, "1234"}, {-2.44449, 2, "-2.44"}, {100.0, 2, "100.00"}, {-0.00005, 4, "-0.0001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(io::FormatFixed(c.value, c.decimals), c.text) << c.value;
    }
    // The locale belongs to the whole process, so later tests would inherit it.
    std::setlocale(LC_ALL, "C");
}

TEST(NumberText, ShortestFormReadsBackExactly) {
    EXPECT_EQ(io::FormatShortest(0.1), "0.1");
    EXPECT_EQ(io::FormatShortest(20.0), "20");
    EXPECT_EQ(io::FormatShortest(-1.0), "-1");
    // A fixed seed makes each run draw the same sequence.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> uniform(-3.0, 3.0);
    for (int k = 0; k < 2000; ++k) {
        // The exponent runs from -20 to 19, which covers very small and very large values.
        const double value = uniform(rng) * std::pow(10.0, static_cast<int>(rng() % 40) - 20);
        const std::string text = io::FormatShortest(value);
        double back = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(back, value) << text;
        ASSERT_EQ(text.find(','), std::string::npos);
    }
    EXPECT_EQ(io::FormatShortest(std::numeric_limits<double>::max()), "1.7976931348623157e+308");
}

TEST(NumberText, JsonStringsEscapeQuotesBackslashesAndControls) {
    EXPECT_EQ(io::JsonString("SCHÖN-HÄSSLICH"), "\"SCHÖN-HÄSSLICH\"");
    EXPECT_EQ(io::JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(io::JsonString("line\nbreak\ttab\r"), "\"line\\nbreak\\ttab\\r\"");
    EXPECT_EQ(io::JsonString(std::string("x\x01y", 3)), "\"x\\u0001y\"");
}
