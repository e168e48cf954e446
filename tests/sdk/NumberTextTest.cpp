/*
 * Pins down the text form of numbers in both directions. Format has to give the shortest digits
 * that identify a value within its own type, and the parsers have to turn such text back into the
 * same value or return nothing. Texts are compared character by character, so digits, exponent
 * style and sign all count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sdk/NumberText.h"

using Brevalt::SDK::NumberText;

TEST(NumberTextTest, WritesTheShortestDigitsThatReadBack) {
    EXPECT_EQ(NumberText::Format(0.02), "0.02");
    EXPECT_EQ(NumberText::Format(0.1 + 0.2), "0.30000000000000004");
    // Formatted as a float: widened to double first, the same value would need more digits to read
    // back.
    EXPECT_EQ(NumberText::Format(60.016666f), "60.016666");
    EXPECT_EQ(NumberText::Format(10.0f), "10");
    EXPECT_EQ(NumberText::Format(int64_t{-42}), "-42");

    struct Case {
        double value;
        const char* text;
    };
    const Case doubles[] = {
        {0, "0"},
        {-0.0, "-0"},
        {1.5, "1.5"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.25e-7, "1.25E-07"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {123456789012345678.0, "1.2345678901234568E+17"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(NumberText::Format(c.value), c.text) << c.text;
    // Floats switch to exponent notation from 7 significant places on, unless they need more.
    EXPECT_EQ(NumberText::Format(1234567.0f), "1234567");
    EXPECT_EQ(NumberText::Format(1e7f), "1E+07");
    // All eight digits are needed here, since seven would give 16777220, a different float. For
    // 1e7f one digit is enough, so the exponent form wins.
    EXPECT_EQ(NumberText::Format(16777216.0f), "16777216");
}

TEST(NumberTextTest, ReadsBackWhatItWritesAndRefusesOtherText) {
    for (double v : {0.02, 0.1 + 0.2, 1e15, 1.25e-7, -3.5, 1e300}) {
        const auto back = NumberText::ParseDouble(NumberText::Format(v));
        ASSERT_TRUE(back.has_value()) << v;
        // Exact equality on purpose: the round trip may not lose even the last bit.
        EXPECT_EQ(*back, v);
    }
    EXPECT_EQ(NumberText::ParseDouble(" 0.5 "), 0.5);
    EXPECT_EQ(NumberText::ParseDouble("+2"), 2.0);
    EXPECT_EQ(NumberText::ParseDouble("-Infinity"), -std::numeric_limits<double>::infinity());
    // "1e999" is well formed but beyond double's range, and it is refused instead of becoming
    // infinity.
    for (const char* bad : {"", " ", "abc", "0,5", "1.5x", "inf", "nan", "1e999"})
        EXPECT_FALSE(NumberText::ParseDouble(bad).has_value()) << bad;

    EXPECT_EQ(NumberText::ParseInt32("10"), 10);
    EXPECT_EQ(NumberText::ParseInt32(" -7 "), -7);
    // 2147483648 is one above the largest int32_t. Spaces are accepted around a number but not
    // inside it.
    for (const char* bad : {"", "1.5", "ten", "2147483648", "1 0"})
        EXPECT_FALSE(NumberText::ParseInt32(bad).has_value()) << bad;
}
