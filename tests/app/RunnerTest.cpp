#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ProgramRun.h"

namespace {

// Runs the built program on a script from a fresh data folder; standard error is merged
// into the output, where it must not show (every line is JSON).
testrun::ProgramOutput RunScript(const std::string& script, const std::string& extraArgs = "") {
    const auto dir = testrun::FreshFolder("runner");
    std::ofstream(dir / "script.txt") << script;
    auto result = testrun::RunHeadless(dir / "data", dir / "script.txt", extraArgs);
    for (auto& line : result.otherLines)
        ADD_FAILURE() << "not a JSON line: " << line;
    std::filesystem::remove_all(dir);
    return result;
}

// A literal with its NUL bytes.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

std::vector<nlohmann::json> OfType(const testrun::ProgramOutput& r, const std::string& type) {
    return r.OfType(type);
}

}  // namespace

TEST(RunnerTest, WaitRunsFramesOfRealTimeAndStateReportsTheClock) {
    auto r = RunScript("wait 10\nstate\n");
    EXPECT_EQ(r.exitCode, 0);
    auto states = OfType(r, "state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["frame"], 600);
    EXPECT_NEAR(states[0]["rt"].get<double>(), 10.0, 1e-9);
    EXPECT_NEAR(states[0]["t"].get<double>(), 10.0, 1e-9);
}

TEST(RunnerTest, TimeScaleChangesScaledTimeOnly) {
    auto r = RunScript("timescale 2\nframes 30\ntimescale 0\nwait 1\nstate\n", "--fps 30");
    auto states = OfType(r, "state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_NEAR(states[0]["t"].get<double>(), 2.0, 1e-9);
    EXPECT_NEAR(states[0]["rt"].get<double>(), 2.0, 1e-9);
    EXPECT_EQ(states[0]["frame"], 60);
}

TEST(RunnerTest, ABadLineStopsTheScriptNamingTheLine) {
    struct Case {
        std::string script;
        int line;
        std::string text;
    };
    const std::string longWord(1 << 20, 'x');
    const Case cases[] = {
        {"wait 1\nfly away\nstate\n", 2, "unknown command \"fly\""},
        {"# comment\n\nwait abc\n", 3, "wait: \"abc\" is not a number"},
        {"frames -1\n", 1, "frames: \"-1\" is not a whole number of frames"},
        {"timescale -2\n", 1, "timescale: the time scale must not be negative"},
        {"wait\n", 1, "wait: takes one number of seconds"},
        {"pause now\n", 1, "pause: takes no arguments"},
        // Bytes that are not text come back as replacement characters.
        {"frames 1\n\x01\x7f\xff\xfe 1\n", 2, "unknown command \"\x01\x7f\uFFFD\uFFFD\""},
        {Bytes("wa\0it 1\n"), 1, Bytes("unknown command \"wa\0it\"")},
        {Bytes("wait 1\0\n"), 1, Bytes("wait: \"1\0\" is not a number")},
        {longWord + "\n", 1, "unknown command \"" + longWord + "\""},
        {"wait nan\n", 1, "wait: \"nan\" is not a number"},
        {"wait inf\n", 1, "wait: \"inf\" is not a number"},
        {"wait -inf\n", 1, "wait: \"-inf\" is not a number"},
        {"wait 1e400\n", 1, "wait: \"1e400\" is not a number"},
        {"wait -0.5\n", 1, "wait: seconds must not be negative"},
        // These would overflow the frame count and run no frame at all.
        {"wait 1e300\n", 1, "wait: \"1e300\" seconds are more frames than can be counted"},
        {"wait 1.6e17\n", 1, "wait: \"1.6e17\" seconds are more frames than can be counted"},
        {"frames 99999999999999999999\n", 1,
         "frames: \"99999999999999999999\" is not a whole number of frames"},
        {"frames 2.5\n", 1, "frames: \"2.5\" is not a whole number of frames"},
        {"frames nan\n", 1, "frames: \"nan\" is not a whole number of frames"},
        {"timescale inf\n", 1, "timescale: \"inf\" is not a number"},
        {"timescale 1e39\n", 1, "timescale: the time scale is too large"},
        {"frames 1\npress launch\n", 2, "press: no button \"launch\" is shown in this scene"},
        {"wait 5\npress merge now\n", 2, "press: takes one button name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 40));
        auto r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, 2);
        auto errors = OfType(r, "error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]["line"], c.line);
        EXPECT_EQ(errors[0]["text"], c.text);
        EXPECT_TRUE(OfType(r, "state").empty()) << "the script must stop at the bad line";
    }
}

// Line endings, blanks and padding that editors and generators leave do not change a script.
TEST(RunnerTest, ScriptsInOtherShapesRunTheSame) {
    const std::string padding(1 << 20, ' ');
    const std::string shapes[] = {
        "frames 30\r\nwait 0.5\r\nstate\r\n",
        "\tframes\t30 \nwait 0.5 # half a second \xff\xfe\n\n\nstate",
        "frames " + std::string(1 << 20, '0') + "30\n" + padding + "wait 0.5" + padding +
            "\nstate\n",
    };
    for (const auto& script : shapes) {
        SCOPED_TRACE(script.substr(0, 40));
        auto r = RunScript(script);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(OfType(r, "error").empty());
        auto states = OfType(r, "state");
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0]["frame"], 60);
    }
}

TEST(RunnerTest, QuitEndsTheScriptEarly) {
    auto r = RunScript("frames 3\nquit\nstate\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(OfType(r, "state").empty());
}

TEST(RunnerTest, PrefsListsRecordsAsCodeUnits) {
    auto r = RunScript("frames 1\nprefs\n");
    auto prefs = OfType(r, "prefs");
    ASSERT_EQ(prefs.size(), 1u);
    ASSERT_TRUE(prefs[0]["records"].is_array());
    for (auto& record : prefs[0]["records"]) {
        EXPECT_TRUE(record["name"].is_array());
        EXPECT_TRUE(record["kind"] == "string" || record["kind"] == "int" ||
                    record["kind"] == "float");
    }
}

TEST(RunnerTest, EveryLineCarriesTypeFrameAndClocksFirst) {
    auto r = RunScript("frames 2\nstate\nprefs\n");
    ASSERT_GE(r.lines.size(), 2u);
    // Key order is only visible in the raw text.
    const std::vector<std::string> leading{"type", "frame", "t", "rt"};
    for (auto& line : r.rawLines) {
        auto ordered = nlohmann::ordered_json::parse(line);
        std::vector<std::string> keys;
        for (auto& [key, value] : ordered.items())
            keys.push_back(key);
        ASSERT_GE(keys.size(), 4u) << line;
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4), leading) << line;
    }
}
