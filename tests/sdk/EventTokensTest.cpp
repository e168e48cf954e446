/*
 * Checks the table of attribution event tokens: access by field name, the order of the fields and
 * the format test for a token. Set and Get take a name as text but work on the same static fields
 * that other code reads directly, so a value set here outlives the test that set it.
 * ExpectedLevels builds the level list by rule, apart from the table, so that the two can be
 * compared.
 */
#include <gtest/gtest.h>

#include <set>

#include "sdk/attribution/BrevaltAttributionEventTokens.h"

using Brevalt::SDK::BrevaltAttributionEventTokens;

namespace {

// The levels with a token of their own: all of 1-100, every 5th of 105-150, every 10th of
// 160-200, every 25th of 225-500.
std::vector<int> ExpectedLevels() {
    std::vector<int> levels;
    for (int l = 1; l <= 100; ++l)
        levels.push_back(l);
    for (int l = 105; l <= 150; l += 5)
        levels.push_back(l);
    for (int l = 160; l <= 200; l += 10)
        levels.push_back(l);
    for (int l = 225; l <= 500; l += 25)
        levels.push_back(l);
    // The four ranges give 100 + 10 + 5 + 12 = 127 levels, in rising order.
    return levels;
}

}  // namespace

TEST(EventTokensTest, FieldsAreSetAndReadByTheirNames) {
    ASSERT_TRUE(BrevaltAttributionEventTokens::Set("LEVEL_COMPLETED_007", "lvl007"));
    EXPECT_EQ(BrevaltAttributionEventTokens::LEVEL_COMPLETED_007, "lvl007");
    EXPECT_EQ(BrevaltAttributionEventTokens::Get("LEVEL_COMPLETED_007"), "lvl007");
    ASSERT_TRUE(BrevaltAttributionEventTokens::Set("AD_IMPRESSIONS_INTERVAL_10", "int010"));
    EXPECT_EQ(BrevaltAttributionEventTokens::AD_IMPRESSIONS_INTERVAL_10, "int010");

    // A name has to match exactly: level 101 has no field, 7 lacks the padding to three digits,
    // and level_started differs from LEVEL_STARTED in case. Set refuses such names instead of
    // adding a field.
    for (const char* unknown : {"LEVEL_COMPLETED_101", "LEVEL_COMPLETED_7", "level_started", ""}) {
        EXPECT_FALSE(BrevaltAttributionEventTokens::Set(unknown, "xxxxxx")) << unknown;
        EXPECT_FALSE(BrevaltAttributionEventTokens::Get(unknown).has_value()) << unknown;
    }
}

TEST(EventTokensTest, TheLevelTableHoldsExactlyThe127TokenLevelsInOrder) {
    std::vector<int> levels;
    for (const auto& [level, token] : BrevaltAttributionEventTokens::LevelTokens())
        levels.push_back(level);
    EXPECT_EQ(levels.size(), 127u);
    EXPECT_EQ(levels, ExpectedLevels());

    const auto& names = BrevaltAttributionEventTokens::FieldNames();
    const std::vector<std::string> general(names.begin(), names.begin() + 8);
    EXPECT_EQ(general, (std::vector<std::string>{"INTERSTITIAL_CLICKED", "REWARDED_CLICKED",
                                                 "REWARDED_WATCHED", "LEVEL_STARTED",
                                                 "LEVEL_COMPLETED", "AD_IMPRESSIONS_INTERVAL_10",
                                                 "TUTORIAL_COMPLETED", "AD_WATCHED"}));
    ASSERT_EQ(names.size(), 8u + 127u);
    EXPECT_EQ(names[8], "LEVEL_COMPLETED_001");
    // Eight general fields come first, so level n up to 100 sits at index 8 + n - 1. Index 107 is
    // level 100, and index 108 is the next level in the table, 105.
    EXPECT_EQ(names[8 + 99], "LEVEL_COMPLETED_100");
    EXPECT_EQ(names[8 + 100], "LEVEL_COMPLETED_105");
    EXPECT_EQ(names.back(), "LEVEL_COMPLETED_500");
    // A set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(EventTokensTest, ATokenIsSixLowercaseLettersOrDigits) {
    struct Case {
        const char* token;
        bool wellFormed;
    };
    // Both the length and the characters count. In UTF-8 the "ä" takes two bytes, so "äbc12" is
    // six bytes long and a check of the byte length alone would let it through.
    const Case cases[] = {{"abc123", true},   {"zz9900", true},  {"abc12", false},
                          {"abc1234", false}, {"ABC123", false}, {"abc 12", false},
                          {"abc-12", false},  {"", false},       {"äbc12", false}};
    for (const auto& c : cases)
        EXPECT_EQ(BrevaltAttributionEventTokens::IsWellFormed(c.token), c.wellFormed) << c.token;
}
