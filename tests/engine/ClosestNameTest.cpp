#include <gtest/gtest.h>

#include "engine/ClosestName.h"

namespace engine {
namespace {

TEST(ClosestNameTest, SuggestsTheNearestNameOnlyWhenItIsPlausiblyATypo) {
    const std::vector<std::string> commands{"run", "play", "sim"};
    const std::vector<std::string> options{"--data-dir", "--device", "--fps", "--scene"};
    const struct {
        const char* given;
        const std::vector<std::string>& names;
        std::optional<std::string> hint;
    } cases[] = {
        {"plya", commands, "play"},  // two neighbours swapped count as one edit
        {"rnu", commands, "run"},
        {"pla", commands, "play"},
        {"fly", commands, std::nullopt},  // two edits from "play": too many for four letters
        {"xyz", commands, std::nullopt},
        {"play", commands, std::nullopt},  // the name itself is no hint
        {"--fsp", options, "--fps"},
        {"--dta-dir", options, "--data-dir"},
        {"--devise", options, "--device"},
        {"--speed", options, std::nullopt},
        {"", commands, std::nullopt},
        {"slotz", {"slots", "slot"}, "slots"},  // ties go to the earlier name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(ClosestName(c.given, c.names), c.hint);
    }
}

TEST(ClosestNameTest, EditDistanceCountsInsertsDeletesReplacesAndSwaps) {
    EXPECT_EQ(EditDistance("", ""), 0u);
    EXPECT_EQ(EditDistance("", "abc"), 3u);
    EXPECT_EQ(EditDistance("kitten", "sitting"), 3u);
    EXPECT_EQ(EditDistance("ab", "ba"), 1u);
    EXPECT_EQ(EditDistance("network", "netwrok"), 1u);
    EXPECT_EQ(EditDistance("abc", "ca"), 3u);  // a swap is not combined with further edits
}

}  // namespace
}  // namespace engine
