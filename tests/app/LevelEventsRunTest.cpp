/*
 * Plays levels in the built game and checks the attribution events it reports, their tokens and
 * their timing. The fixture gives each test one data folder: Run plays a script on it and
 * Vaultkeep edits the save between runs, so a later run continues from what was stored. Lines and
 * Events then reduce the printed JSON to the calls a test compares. Expected tokens come from the
 * product configuration itself, so changing a token there needs no change here.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

using Output = testrun::ProgramOutput;

// One data folder for a test's runs, so that a second run is a restart of the first.
class LevelEventsRunTest : public ::testing::Test {
  protected:
    // The process id and test name keep parallel runs and different tests apart. The folder is
    // emptied first, in case an earlier process with the same id left one behind.
    LevelEventsRunTest()
        : folder(fs::temp_directory_path() /
                 ("mintpress-levels-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~LevelEventsRunTest() override { fs::remove_all(folder); }

    // The script file is replaced on each call while the data folder stays, which makes the second
    // call a restart. The game starts in the source folder, so relative paths resolve there. Error
    // output is merged in, so that start-up refusals can be searched for in text.
    Output Run(const std::string& script, const std::string& extraArgs = "") {
        const auto scriptFile = folder / "script.txt";
        std::ofstream(scriptFile) << script;
        return testrun::RunShell(std::string("cd ") + MINTPRESS_SOURCE_DIR + " && " +
                                 MINTPRESS_BIN + " run --headless --data-dir " + Data().string() +
                                 " " + extraArgs + " --script " + scriptFile.string() + " 2>&1");
    }
    // The save-store tool beside the game.
    Output Vaultkeep(const std::string& args) {
        const auto tool = fs::path(MINTPRESS_BIN).parent_path() / "vaultkeep";
        // Works on the same data folder as Run, so call it before the run that should see the
        // change.
        return testrun::RunShell(std::string("cd ") + MINTPRESS_SOURCE_DIR + " && " +
                                 tool.string() + " --data-dir " + Data().string() + " " + args +
                                 " 2>&1");
    }
    fs::path Data() const { return folder / "data"; }

    fs::path folder;
};

// Returns a copy: the parsed document is a temporary that ends with the return statement.
nlohmann::json ProductTokens() {
    std::ifstream in(fs::path(MINTPRESS_SOURCE_DIR) / "config/product.json");
    return nlohmann::json::parse(in)["attribution"]["eventTokens"];
}

// An empty sdk or op matches everything. The emptiness test comes first, so a line without those
// keys, such as a state, is not asked for them.
std::vector<nlohmann::json> Lines(const Output& out, const std::string& type,
                                  const std::string& sdk = "", const std::string& op = "") {
    std::vector<nlohmann::json> found;
    for (const auto& line : out.lines)
        if (line["type"] == type && (sdk.empty() || line["sdk"] == sdk) &&
            (op.empty() || line["op"] == op))
            found.push_back(line);
    return found;
}

// The attribution events of a run as "name level" with the token, in order.
std::vector<std::string> Events(const Output& out) {
    // The partner parameters are a list of [key, value] pairs, read here by position: the first is
    // the event's name, the second the level. A result reads like "level_completed 1" followed by
    // the token.
    std::vector<std::string> events;
    for (const auto& call : Lines(out, "call", "attribution", "trackEvent")) {
        const auto& p = call["args"]["partnerParameters"];
        events.push_back(p[0][1].get<std::string>() + " " + p[1][1].get<std::string>() + " " +
                         call["args"]["token"].get<std::string>());
    }
    return events;
}

}  // namespace

TEST_F(LevelEventsRunTest, LevelOneStartsAtOnceCompletesAfterAMinuteAndResumesAfterARestart) {
    const auto tokens = ProductTokens();
    // The reward window pauses the level while it is open: it is closed as soon as it shows.
    const auto first = Run("wait 3\nstate\nwait 23\npress reward_close\nwait 40\nstate\n");
    // On failure the message shows at most the first 2000 characters of the output.
    ASSERT_EQ(first.exitCode, 0) << first.text.substr(0, 2000);
    const auto states = Lines(first, "state");
    ASSERT_EQ(states.size(), 2u);
    // The level fields below mean something only once the game scene is active, hence the assert.
    ASSERT_EQ(states[0]["scene"], 1) << "the game scene is in";
    EXPECT_EQ(states[0]["level"]["current"], 1);
    EXPECT_EQ(states[0]["level"]["text"], "LEVEL 1");
    EXPECT_EQ(states[0]["level"]["duration"], 60.0);
    EXPECT_EQ(states[1]["level"]["current"], 2);
    EXPECT_EQ(states[1]["level"]["text"], "LEVEL 2");

    EXPECT_EQ(Events(first),
              (std::vector<std::string>{
                  "level_started 1 " + tokens["LEVEL_STARTED"].get<std::string>(),
                  "level_completed 1 " + tokens["LEVEL_COMPLETED_001"].get<std::string>(),
                  "level_started 2 " + tokens["LEVEL_STARTED"].get<std::string>()}));
    const auto calls = Lines(first, "call", "attribution", "trackEvent");
    // The start goes out in the game scene's first frames; the completion 60 s of real time
    // later, plus the moment the reward window was open.
    const double started = calls[0]["rt"].get<double>();
    EXPECT_LT(started, 3.0);
    // The lower bound is the level's 60 s. The extra 1.5 s leaves room for the pause while the
    // reward window was open.
    EXPECT_GE(calls[1]["rt"].get<double>() - started, 60.0);
    EXPECT_LT(calls[1]["rt"].get<double>() - started, 61.5);
    // The order of the keys is part of the check, since values here and in Events are read by
    // position.
    std::vector<std::string> keys;
    for (const auto& pair : calls[1]["args"]["partnerParameters"])
        keys.push_back(pair[0]);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"name", "level_name", "interstitial_count",
                                        "rewarded_count", "completion_time", "total_revenue"}));
    // Pair 4 is completion_time, sent as text. It has to agree to 0.1 s with the real time between
    // the two calls.
    const double playTime =
        std::stod(calls[1]["args"]["partnerParameters"][4][1].get<std::string>());
    EXPECT_NEAR(playTime, calls[1]["rt"].get<double>() - started, 0.1);

    // What the service sent is in its outbox, one line per event.
    std::ifstream outbox(Data() / "outbox/attribution.jsonl");
    int outboxEvents = 0;
    // The outbox is read line by line because each line is a JSON document of its own. Other
    // operations may stand in it, so just trackEvent is counted: two starts and one completion.
    for (std::string line; std::getline(outbox, line);)
        outboxEvents += nlohmann::json::parse(line)["op"] == "trackEvent";
    EXPECT_EQ(outboxEvents, 3);

    // The second run lasts 3 s, so the time left must have dropped, but by less than 3 s. With 50
    // s left at the first state it would read between 47 and 50. A level that started over would
    // show more time than before and fail.
    const double remainingAtQuit = states[1]["level"]["remaining"];
    const auto second = Run("wait 3\nstate\n");
    ASSERT_EQ(second.exitCode, 0);
    const auto resumed = Lines(second, "state");
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0]["level"]["current"], 2);
    const double remaining = resumed[0]["level"]["remaining"];
    EXPECT_LT(remaining, remainingAtQuit);
    EXPECT_GT(remaining, remainingAtQuit - 3.0);
    EXPECT_TRUE(Events(second).empty()) << "a resumed level is not reported as started";
}

TEST_F(LevelEventsRunTest, ALevelWithoutItsOwnTokenSendsThePlainCompletion) {
    // Level 101 is saved with 1.5 s left, so it completes within the 5 s wait. There is no
    // LEVEL_COMPLETED_101 token, so the plain LEVEL_COMPLETED one is expected. The level is
    // resumed, so no start is reported for it.
    ASSERT_EQ(Vaultkeep("set int CurrentLevel 101").exitCode, 0);
    ASSERT_EQ(Vaultkeep("set flo RemainingTime 1.5").exitCode, 0);
    const auto run = Run("wait 5\nstate\n");
    ASSERT_EQ(run.exitCode, 0);
    const auto tokens = ProductTokens();
    EXPECT_EQ(Events(run),
              (std::vector<std::string>{
                  "level_completed 101 " + tokens["LEVEL_COMPLETED"].get<std::string>(),
                  "level_started 102 " + tokens["LEVEL_STARTED"].get<std::string>()}));
    // By now the state describes level 102, which lasts 1200 s against the 60 s of level 1.
    EXPECT_EQ(Lines(run, "state")[0]["level"]["duration"], 1200.0);
}

TEST_F(LevelEventsRunTest, AMisconfiguredEventTokenStopsTheStartNamingTheField) {
    struct Case {
        const char* field;
        nlohmann::json value;  // null: the field is removed
        const char* message;
    };
    // A missing token, a badly formed one and an unknown name. The quote after the field in each
    // message pins the end of the name, so a longer name would not match.
    const Case cases[] = {
        {"AD_WATCHED", nullptr, "attribution.eventTokens.AD_WATCHED\" is missing"},
        {"LEVEL_COMPLETED_007", "Bad!1x",
         "attribution.eventTokens.LEVEL_COMPLETED_007\" must be six lowercase letters or digits"},
        {"LEVEL_COMPLETED_101", "abc123",
         "attribution.eventTokens.LEVEL_COMPLETED_101\" is unknown; did you mean "
         "\"attribution.eventTokens.LEVEL_COMPLETED_001\"?"},
    };
    for (const auto& c : cases) {
        // Each round starts again from the configuration on disk, so the faults do not add up.
        auto product = nlohmann::json::parse(
            std::ifstream(fs::path(MINTPRESS_SOURCE_DIR) / "config/product.json"));
        // A reference into product, so the edits below are part of what is dumped.
        auto& tokens = product["attribution"]["eventTokens"];
        if (c.value.is_null())
            tokens.erase(c.field);
        else
            tokens[c.field] = c.value;
        const auto file = folder / "product.json";
        std::ofstream(file) << product.dump();
        const auto run = Run("state\n", "--product " + file.string());
        EXPECT_NE(run.exitCode, 0) << c.field;
        EXPECT_NE(run.text.find(c.message), std::string::npos) << run.text;
    }
}

TEST_F(LevelEventsRunTest, RemoteConfigCommandsDriveTheAnalyticsService) {
    const auto run =
        Run("remote-config int_interval 45\nremote-config update\nframes 2\n"
            "remote-config\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Lines(run, "notify", "analytics", "remoteConfigsUpdated").size(), 1u);
    const auto errors = Lines(run, "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["line"], 4);
}
