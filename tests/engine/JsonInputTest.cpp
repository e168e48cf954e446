/*
 * Checks the nesting limit of the JSON reader, both through Parse and through the scan that finds
 * the first bracket that is too deep.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/JsonInput.h"

using engine::JsonInput;

namespace {

// Wraps the inner text in depth pairs of brackets: Nested(2) gives [[1]].
std::string Nested(int depth, const std::string& inside = "1") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

}  // namespace

TEST(JsonInputTest, ParsesTextWithinTheLimitAndRefusesOneLevelMore) {
    EXPECT_EQ(JsonInput::Parse(Nested(JsonInput::MAX_DEPTH)).dump(), Nested(JsonInput::MAX_DEPTH));
    try {
        JsonInput::Parse(Nested(JsonInput::MAX_DEPTH + 1));
        ADD_FAILURE() << "accepted";
    } catch (const nlohmann::json::parse_error& e) {
        // The byte in a parse_error counts from 1. With the limit at 64, the opener numbered 65 is
        // the first one refused, so the byte is 65.
        EXPECT_EQ(e.byte, size_t(JsonInput::MAX_DEPTH + 1));
        EXPECT_NE(std::string(e.what()).find("nested deeper than 64 levels"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(JsonInput::Parse<nlohmann::ordered_json>(Nested(100000)),
                 nlohmann::ordered_json::parse_error);
}

TEST(JsonInputTest, OnlyBracketsOutsideStringsCount) {
    const struct {
        std::string text;
        int limit;
        std::optional<size_t> at;
    } cases[] = {
        {R"({"a":[1,{"b":2}]})", 3, std::nullopt},
        {R"({"a":[1,{"b":[2]}]})", 3, 13},
        {R"(["[[[[[[", "{{{{"])", 1, std::nullopt},
        {R"(["\"[[[["])", 1, std::nullopt},
        {R"(["\\", [[]]])", 2, 8},
        // Closers past the top level do not make room for more openers.
        {"]]]]][[[", 2, 7},
        {"[][][][]", 1, std::nullopt},
    };
    // Positions from FindTooDeep count from 0. In the second case the openers at 0, 5 and 8 use up
    // the limit of 3, and the one at 13 exceeds it. Escapes matter too: an escaped quote keeps a
    // string open, while an escaped backslash lets the next quote close it.
    for (const auto& c : cases)
        EXPECT_EQ(JsonInput::FindTooDeep(c.text, c.limit), c.at) << c.text;
}
