#include <gtest/gtest.h>

#include "game/MoneyFormat.h"

namespace game {
namespace {

TEST(MoneyFormatTest, BalancesBelowAThousandAreWholeNumbers) {
    EXPECT_EQ(FormatMoney(12), "12");
    EXPECT_EQ(FormatMoney(0), "0");
}

TEST(MoneyFormatTest, CompactTextTable) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {999, "999"},       {999.6f, "1000"},  // rounds up but stays without a suffix
        {12.5f, "13"},                         // an exact half rounds away from zero
        {-3, "-3"},         {-0.4f, "0"},        {1000, "1K"},       {1500, "1.5K"},
        {1234, "1.23K"},    {999999, "1000K"},  // 999.999 with two decimals is 1000.00
        {1000000, "1M"},    {1234567, "1.235M"}, {2000000000, "2B"}, {10000000000.0f, "10B"},
        {2.5e12f, "2500B"},  // "B" is the last suffix
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMoney(c.value), c.text) << "value " << c.value;
}

// Exact halves at the rounding digit go away from zero; values that only look like halves
// in decimal (1.005 is 1.00499... in binary) round to nearest.
TEST(MoneyFormatTest, HalvesAtTheRoundingDigit) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.5, 0, "1"},
        {-0.5, 0, "-1"},
        {1.5, 0, "2"},
        {2.5, 0, "3"},
        {1.125, 2, "1.13"},
        {-1.125, 2, "-1.13"},
        {1.005, 2, "1.00"},
        {0.015625, 3, "0.016"},
        {0.015625, 5, "0.01563"},
        {0.015625, 6, "0.015625"},
        {2.25, 1, "2.3"},
        {2.25, 0, "2"},
        {4503599627370497.0, 0, "4503599627370497"},  // 2^52 + 1: an integer, no tie
        {1e-300, 2, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
}

TEST(MoneyFormatTest, NumberTexts) {
    EXPECT_EQ(FormatFixed(2.5, 2), "2.50");
    EXPECT_EQ(FormatFixed(3.6666, 0), "4");
    EXPECT_EQ(FormatFixed(2.5, 0), "3");
    EXPECT_EQ(FormatTrimmed(1.95000005f, 3), "1.95");
    EXPECT_EQ(FormatTrimmed(4.0, 3), "4");
    EXPECT_EQ(FormatTrimmed(0.5004, 3), "0.5");
    EXPECT_EQ(FormatGrouped(0), "0");
    EXPECT_EQ(FormatGrouped(999), "999");
    EXPECT_EQ(FormatGrouped(1024), "1,024");
    EXPECT_EQ(FormatGrouped(1234567), "1,234,567");
}

}  // namespace
}  // namespace game
