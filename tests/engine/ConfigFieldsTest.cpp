/*
 * Checks how engine::ParseConfigJson and ConfigSection turn JSON text into typed settings, and the
 * exact wording of their refusals. Most tests are tables of a JSON text, a reading and the
 * expected message; Refusal runs each row and turns a ConfigError into its text, with an empty
 * string for success. The variables that the readings fill are shared by all rows of a table, so
 * the checks after a loop depend on the rows' order. The last test covers Bounds passed by value
 * through two calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ConfigFields.h"

using engine::Bounds;
using engine::ConfigError;
using engine::ConfigSection;

namespace {

// The message a reading of `text` fails with, or "" when it succeeds.
std::string Refusal(const std::string& text,
                    const std::function<void(const ConfigSection&)>& read) {
    // Parsing sits inside the try as well, so syntax errors and repeated keys are reported the
    // same way as refused fields. Any other exception type escapes and fails the test.
    try {
        const auto json = engine::ParseConfigJson(text, "f.json");
        read(ConfigSection(json, "f.json"));
        return "";
    } catch (const ConfigError& e) {
        return e.what();
    }
}

// For rows where parsing, or making the ConfigSection, must already refuse the text.
const auto NOTHING = [](const ConfigSection&) {};

}  // namespace

TEST(ConfigFieldsTest, ReadsTypedFieldsAndLeavesAbsentOnesAtTheirDefaults) {
    const auto json = engine::ParseConfigJson(
        R"({"name": "x", "count": 3, "ratio": 0.5, "on": true, "gone": null,
            "inner": {"list": ["a", "b"]}})",
        "f.json");
    const ConfigSection file(json, "f.json");
    // The names cover this level only: "list" inside "inner" is not named. Reading "absent"
    // further down is fine too, since the check concerns fields present in the file.
    file.OnlyFields({"name", "count", "ratio", "on", "gone", "inner"});
    std::string name = "default";
    int32_t count = 1;
    float ratio = 1, gone = 7, absent = 8;
    bool on = false;
    std::vector<std::string> list;
    file.Read("name", name);
    file.Read("count", count, Bounds::From(1, 10));
    file.Read("ratio", ratio, Bounds::MoreThan(0));
    file.Read("on", on);
    file.Read("gone", gone);
    file.Read("absent", absent);
    // Section gives an optional, empty when the field is absent, so the arrow is valid here only
    // because "inner" exists.
    file.Section("inner")->Read("list", list);
    EXPECT_EQ(name, "x");
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(ratio, 0.5f);
    EXPECT_TRUE(on);
    EXPECT_FLOAT_EQ(gone, 7) << "null reads as absent";
    EXPECT_FLOAT_EQ(absent, 8);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(file.Section("absent").has_value());
    EXPECT_EQ(file.Required<int32_t>("count"), 3);
}

// The library keeps the last of two equal keys; a designer's second value would then win
// without a word, or the first one would be ignored.
TEST(ConfigFieldsTest, AKeyGivenTwiceIsRefusedByItsPath) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"a": 1, "a": 2})", R"(f.json: field "a" is given twice)"},
        {R"({"a": {"b": 1, "c": {"d": 1, "d": 1}}})", R"(f.json: field "a.c.d" is given twice)"},
        {R"({"l": [{"x": 1}, [0, {"y": 1, "y": 2}]]})",
         R"(f.json: field "l[1][1].y" is given twice)"},
        {R"({"l": [{"x": 1}, {"x": 2}], "m": {"x": 3}, "x": 4})", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(c.text, NOTHING), c.message) << c.text;
}

TEST(ConfigFieldsTest, NumbersAreCheckedForTypeAndRange) {
    float f = 7;
    int32_t i = 7;
    const struct {
        const char* text;
        std::function<void(const ConfigSection&)> read;
        // Even without bounds, or with only a lower one, numbers are held within 1e15 either way,
        // as the 1e16 rows show. 4294967296 is 2^32, and 18446744073709551615 is 2^64 - 1, which
        // would wrap to -1 and seem to fit if it were cast to a signed type before the check. A
        // boolean does not pass for a whole number.
        const char* message;
    } cases[] = {
        {R"({"v": "1"})", [&](auto& s) { s.Read("v", f); },
         R"(f.json: field "v" must be a number)"},
        {R"({"v": -1})", [&](auto& s) { s.Read("v", f, Bounds::AtLeast(0)); },
         R"(f.json: field "v" must be at least 0)"},
        {R"({"v": 0})", [&](auto& s) { s.Read("v", f, Bounds::MoreThan(0)); },
         R"(f.json: field "v" must be more than 0)"},
        {R"({"v": 1e16})", [&](auto& s) { s.Read("v", f, Bounds::AtLeast(0)); },
         R"(f.json: field "v" must be at most 1000000000000000)"},
        {R"({"v": -1e16})", [&](auto& s) { s.Read("v", f); },
         R"(f.json: field "v" must be at least -1000000000000000)"},
        {R"({"v": 1.5})", [&](auto& s) { s.Read("v", f, Bounds::From(0, 1)); },
         R"(f.json: field "v" must be 0 to 1)"},
        {R"({"v": 2.5})", [&](auto& s) { s.Read("v", i); },
         R"(f.json: field "v" must be a whole number)"},
        {R"({"v": 4294967296})", [&](auto& s) { s.Read("v", i); },
         R"(f.json: field "v" must fit in 32 bits)"},
        {R"({"v": 18446744073709551615})", [&](auto& s) { s.Read("v", i); },
         R"(f.json: field "v" must fit in 32 bits)"},
        {R"({"v": 11})", [&](auto& s) { s.Read("v", i, Bounds::From(1, 10)); },
         R"(f.json: field "v" must be 1 to 10)"},
        {R"({"s": {"v": true}})", [&](auto& s) { s.Section("s")->Read("v", i); },
         R"(f.json: field "s.v" must be a whole number)"},
        {R"({"v": 0.5})", [&](auto& s) { s.Read("v", f, Bounds::From(0, 1)); }, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(c.text, c.read), c.message) << c.text;
    // Only the last row reads successfully into f, so it must stay last for 0.5 to be found here.
    // Every reading into i is refused.
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_EQ(i, 7) << "a refused field changes nothing";
}

TEST(ConfigFieldsTest, OtherFieldsAndTheirWording) {
    // These start with recognisable contents, so that the checks after the loop can tell an
    // untouched variable from one that was written.
    std::string text = "keep";
    std::optional<std::string> id = "id";
    std::vector<std::string> list;
    const struct {
        const char* json;
        std::function<void(const ConfigSection&)> read;
        const char* message;
    } cases[] = {
        {R"({"t": 1})", [&](auto& s) { s.Read("t", text); }, R"(f.json: field "t" must be a text)"},
        {R"({"t": null})", [&](auto& s) { s.Read("t", text); }, ""},
        {R"({"b": 1})",
         [&](auto& s) {
             bool b = false;
             s.Read("b", b);
         },
         R"(f.json: field "b" must be true or false)"},
        {R"({"l": ["a", 2]})", [&](auto& s) { s.Read("l", list); },
         R"(f.json: field "l" must be a list of texts)"},
        {R"({"c": "maybe"})",
         [&](auto& s) {
             // Shares its target with the "t" rows, so a refused choice must leave the text alone
             // as well.
             s.ReadChoice("c", text, {"yes", "no", "wait"});
         },
         R"(f.json: field "c" must be "yes", "no" or "wait")"},
        {R"({})", [&](const ConfigSection& s) { s.Required<int32_t>("k"); },
         R"(f.json: field "k" is missing)"},
        {R"({"s": []})", [&](auto& s) { s.Section("s"); },
         R"(f.json: field "s" must be an object)"},
        {R"({"l": {}})", [&](auto& s) { s.List("l"); }, R"(f.json: field "l" must be a list)"},
        {R"({"l": [1, 2]})", [&](auto& s) { s.List("l")->RequireSize(3); },
         R"(f.json: field "l" must hold exactly 3 entries, not 2)"},
        {R"({"l": [{}, 5]})", [&](auto& s) { s.List("l")->Section(1); },
         R"(f.json: field "l[1]" must be an object)"},
        {R"({"s": {"slotz": 1}})",
         [&](auto& s) {
             // The unknown name is one letter away from "slots". Both it and the suggestion are
             // shown with their full path.
             s.Section("s")->OnlyFields({"slots", "layout"});
         },
         R"(f.json: field "s.slotz" is unknown; did you mean "s.slots"?)"},
        {R"({"i": null})", [&](auto& s) { s.Read("i", id); }, ""},
        {"[1]", NOTHING, "f.json: must hold a JSON object"},
        {"{", NOTHING, ""},
    };
    for (const auto& c : cases) {
        const std::string message = Refusal(c.json, c.read);
        // The bracketed part of this message varies with the parser's own wording, so only the
        // beginning is compared, and the row's empty message goes unused.
        if (std::string(c.json) == "{")
            EXPECT_EQ(message.rfind("f.json: not valid JSON (", 0), 0u) << message;
        else
            EXPECT_EQ(message, c.message) << c.json;
    }
    // Covers three rows: a wrong type, a null and a refused choice. Null leaves a plain string as
    // it was, unlike the optional below.
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(id, std::nullopt) << "null empties an optional text";
}

namespace {
// What reading `value` within `bounds` gives: the value, or the refusal.
[[gnu::noinline]] std::string ReadWithin(int value, Bounds bounds) {
    // The nested braces build an object with the one field "n", not a list, because the inner pair
    // starts with a string.
    const nlohmann::json object = {{"n", value}};
    int32_t out = 0;
    try {
        ConfigSection(object, "f.json").Read("n", out, bounds);
    } catch (const ConfigError& e) {
        return e.what();
    }
    return std::to_string(out);
}
// Hands its by-value Bounds on from a call in tail position, as the game's own configuration
// reader does.
[[gnu::noinline]] std::string HandOn(int value, Bounds bounds) {
    // This must stay a bare return, and both functions must stay noinline. Work after the call
    // would take it out of tail position, and inlining would remove the call that the test is
    // about.
    return ReadWithin(value, bounds);
}
}  // namespace

// A compiler that frees the caller's frame on such a tail call while the callee's copy of the
// struct lives in it (clang 14's wasm tail calls) reads garbage bounds here.
TEST(ConfigFieldsTest, BoundsHandedOnByValueArriveIntact) {
    // Default bounds let 48271 through, and 5 lies inside 1 to 10. The refusal of 11 prints both
    // limits, which shows that each end arrived unchanged.
    EXPECT_EQ(HandOn(48271, Bounds{}), "48271");
    EXPECT_EQ(HandOn(5, Bounds::From(1, 10)), "5");
    EXPECT_EQ(HandOn(11, Bounds::From(1, 10)), "f.json: field \"n\" must be 1 to 10");
}
