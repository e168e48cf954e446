/*
 * Most of these tests run the built game headless on a small script and judge the economy by the
 * JSON lines it prints. RunGame writes the script, runs the game and hands back its output, from
 * which GameStates picks the states of the game scene. Two runs on one data folder act as quit and
 * restart, which is how saving is checked. The last two tests instead build the game's options in
 * process, to see how scene content is refused or filled with defaults.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ConfigRefusal.h"
#include "app/GameApp.h"
#include "app/Platform.h"
#include "app/ProgramRun.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Binds the suite's part of the folder name, so that a test passes just its own tag. The game's
// data goes in a subfolder, which leaves room beside it for script and scene files.
fs::path FreshFolder(const std::string& tag) {
    return testrun::FreshFolder("economy", tag);
}

struct GameRun : testrun::ProgramOutput {
    // State lines of the game scene.
    std::vector<json> GameStates() const {
        // States printed while another scene is active are dropped, so an index into the result
        // counts game scene states and not state commands.
        std::vector<json> out;
        for (auto& s : OfType("state"))
            if (s["scene"] == 1)
                out.push_back(s);
        return out;
    }
};

// Runs the built game on a script in the given data folder.
GameRun RunGame(const fs::path& data, const std::string& script) {
    // The script lies beside the data folder, not in it: data gives data-script.txt. The game thus
    // finds nothing in its folder but what an earlier run left there.
    const auto scriptFile = data.parent_path() / (data.filename().string() + "-script.txt");
    // The unnamed stream closes at the end of this statement, so the whole script is on disk
    // before the game opens it.
    std::ofstream(scriptFile) << script;
    GameRun run{testrun::RunHeadless(data, scriptFile, "", "/dev/null")};
    // Stray output fails the test but does not end it, so the state checks still run and report.
    for (auto& line : run.otherLines)
        ADD_FAILURE() << "not a JSON line: " << line;
    fs::remove(scriptFile);
    return run;
}

// Ends each copy with a newline, so results can be joined directly with the next command. The line
// may itself hold several commands: "frames 1\nstate" twice gives four script lines.
std::string Repeat(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += line + "\n";
    return out;
}

// The reference points into the state and lives no longer than it. A const json does not create
// missing keys, so the name must be one the game prints.
const json& Button(const json& state, const char* name) {
    return state["buttons"][name];
}

TEST(EconomyRunTest, TheFirstPrinterPaysAtTheStampAndThenEveryInterval) {
    const auto dir = FreshFolder("");
    // One state per frame until the game shows, then one every three frames for 11 s.
    const GameRun run =
        RunGame(dir / "data", Repeat("frames 1\nstate", 90) + Repeat("frames 3\nstate", 220));
    ASSERT_EQ(run.exitCode, 0);
    const auto states = run.GameStates();
    ASSERT_FALSE(states.empty());
    // Payment times count from the first game state. With a state per frame in this part of the
    // script, that moment is known to about one frame.
    const double shown = states.front()["t"];
    EXPECT_EQ(states.front()["money"], 0.0);
    EXPECT_EQ(states.front()["printers"].size(), 50u);

    std::vector<double> paidAt;
    double money = 0;
    // A payment shows as a change of money between neighbouring states. Two notes landing between
    // two samples would read as $2 and fail the check.
    for (const auto& s : states) {
        if (s["money"].get<double>() != money) {
            EXPECT_EQ(s["money"].get<double>() - money, 1.0) << "one note of $1 at a time";
            money = s["money"];
            paidAt.push_back(s["t"].get<double>() - shown);
        }
    }
    ASSERT_GE(paidAt.size(), 3u);
    const double frame = 1.0 / 60;
    // The first note pays 4.5/7 of the way through the 4 s interval: 4 * 4.5 / 7 is about 2.57 s.
    // The third then falls near 10.57 s, still inside the 11 s sampled. The tolerances are in
    // frames because a payment is seen up to three frames late.
    EXPECT_NEAR(paidAt[0], 4.0 * 4.5 / 7, 6 * frame);
    EXPECT_NEAR(paidAt[1] - paidAt[0], 4.0, 4 * frame);
    EXPECT_NEAR(paidAt[2] - paidAt[1], 4.0, 4 * frame);
    fs::remove_all(dir);
}

TEST(EconomyRunTest, PurchasesChangeMoneyPricesAndTextsAndASecondRunResumesThem) {
    const auto dir = FreshFolder("");
    // The printers stand still at time scale 0, so that only taps and purchases move money.
    const std::string firstRun = "wait 1\nstate\ntimescale 0\n" + Repeat("tap", 5) +
                                 "state\npress income\nstate\n" + Repeat("tap", 10) +
                                 "press add_printer\nstate\n" + Repeat("tap", 30) +
                                 "press merge\nstate\n" + Repeat("tap", 15) + "press speed\n" +
                                 Repeat("tap", 50) + "press bill\npress vibration\nstate\n";
    const GameRun first = RunGame(dir / "data", firstRun);
    ASSERT_EQ(first.exitCode, 0);
    const auto s = first.GameStates();
    // Guards the indexes below, which stand for fixed points of the script.
    ASSERT_EQ(s.size(), 6u);

    // A fresh game: default prices, nothing affordable, one printer of $1 every 4 s.
    EXPECT_EQ(s[0]["money"], 0.0);
    EXPECT_EQ(s[0]["moneyText"], "0");
    EXPECT_EQ(s[0]["printersCount"], 1);
    EXPECT_EQ(s[0]["camera"], 0);
    // The whole object is compared, so an extra or missing field fails as well as a wrong value.
    // Numbers compare by value, whether printed as 1 or 1.0.
    EXPECT_EQ(
        s[0]["printers"][0],
        (json{{"id", "Printer1"}, {"active", true}, {"value", 1}, {"timer", 4.0}, {"text", "$1"}}));
    EXPECT_EQ(s[0]["printers"][1]["active"], false);
    EXPECT_EQ(Button(s[0], "add_printer"), (json{{"price", 10.0},
                                                 {"priceText", "10"},
                                                 {"infoText", "1"},
                                                 {"interactable", false},
                                                 {"isMax", false}}));
    EXPECT_EQ(Button(s[0], "merge")["infoText"], nullptr);
    for (const char* name : {"merge", "speed", "bill", "income"})
        EXPECT_EQ(Button(s[0], name)["interactable"], false) << name;

    // Five taps afford the first income upgrade.
    EXPECT_EQ(s[1]["money"], 5.0);
    // $5 covers the income upgrade but not the $10 printer.
    EXPECT_EQ(Button(s[1], "income")["interactable"], true);
    EXPECT_EQ(Button(s[1], "add_printer")["interactable"], false);

    // The upgrade took all $5, so its price steps from 5 to 15.
    EXPECT_EQ(s[2]["money"], 0.0);
    EXPECT_EQ(s[2]["income"], 2.0);
    EXPECT_EQ(Button(s[2], "income"), (json{{"price", 15.0},
                                            {"priceText", "15"},
                                            {"infoText", "2.00"},
                                            {"interactable", false},
                                            {"isMax", false}}));

    // A second printer: it can merge with the first, so adding waits for the merge.
    EXPECT_EQ(s[3]["printersCount"], 2);
    // The camera moves with the printer count here: 0 for one printer, 1 for two, and back to 0
    // once the merge leaves one.
    EXPECT_EQ(s[3]["camera"], 1);
    EXPECT_EQ(s[3]["printers"][1]["active"], true);
    EXPECT_EQ(Button(s[3], "add_printer")["price"], 20.0);
    EXPECT_EQ(Button(s[3], "add_printer")["infoText"], "2");

    // Two $1 printers merge into one $2 printer.
    EXPECT_EQ(s[4]["printersCount"], 1);
    EXPECT_EQ(s[4]["camera"], 0);
    // The merged value stays in the first slot, 1 + 1 = 2, and the second slot is switched off.
    EXPECT_EQ(s[4]["printers"][0]["value"], 2);
    EXPECT_EQ(s[4]["printers"][0]["text"], "$2");
    EXPECT_EQ(s[4]["printers"][1]["active"], false);
    EXPECT_EQ(Button(s[4], "merge")["price"], 60.0);
    EXPECT_EQ(Button(s[4], "merge")["interactable"], false);
    EXPECT_EQ(Button(s[4], "bill")["infoText"], "2");

    // Money is back at 0 although printers earned nothing, so the taps add up to exactly what the
    // five purchases cost. Speed cut the interval from 4 s to 2.5 s and bill raised the note from
    // $2 to $3.
    EXPECT_EQ(s[5]["money"], 0.0);
    EXPECT_EQ(s[5]["printers"][0]["timer"], 2.5);
    EXPECT_EQ(s[5]["printers"][0]["value"], 3);
    EXPECT_EQ(Button(s[5], "speed")["price"], 40.0);
    EXPECT_EQ(Button(s[5], "speed")["infoText"], "2.5");
    EXPECT_EQ(Button(s[5], "bill")["price"], 125.0);
    EXPECT_EQ(Button(s[5], "bill")["priceText"], "125");
    EXPECT_EQ(Button(s[5], "bill")["infoText"], "3");
    EXPECT_EQ(s[5]["vibration"]["off"], true);

    // Vibration is switched off last, after the purchases, so the switch cannot be why four of the
    // five gave no tick.
    size_t ticks = 0;
    for (auto& c : first.OfType("call"))
        if (c["sdk"] == "haptics") {
            EXPECT_EQ(c["op"], "play");
            EXPECT_EQ(c["args"], (json{{"preset", "LightImpact"}}));
            ++ticks;
        }
    // The gate counts scaled time: with the clock stopped only the first purchase ticks.
    EXPECT_EQ(ticks, 1u);

    // The next run resumes every value.
    const GameRun second = RunGame(dir / "data", "wait 1\nstate\n");
    ASSERT_EQ(second.exitCode, 0);
    const auto r = second.GameStates();
    ASSERT_EQ(r.size(), 1u);
    // Compared key by key, because a field such as t belongs to the run and not to the save.
    for (const char* key :
         {"money", "moneyText", "income", "printersCount", "camera", "buttons", "vibration"})
        EXPECT_EQ(r[0][key], s[5][key]) << key;
    // The timer is the printer's interval, not a countdown (it read 4.0 after a second of play),
    // so it can match exactly across runs.
    EXPECT_EQ(r[0]["printers"], s[5]["printers"]);
    fs::remove_all(dir);
}

TEST(EconomyRunTest, ATapCommandThatCannotRunStopsTheScript) {
    const auto dir = FreshFolder("");
    // One coordinate, a word for a number, an x of 2000, a negative y and three numbers. A bare
    // tap, as used above, is valid.
    for (const char* line : {"tap 10", "tap x 5", "tap 2000 100", "tap 10 -1", "tap 1 2 3"}) {
        const GameRun run = RunGame(dir / "data", std::string("wait 1\n") + line + "\nstate\n");
        EXPECT_EQ(run.exitCode, 2) << line;
        const auto errors = run.OfType("error");
        ASSERT_EQ(errors.size(), 1u) << line;
        EXPECT_EQ(errors[0]["line"], 2);
        EXPECT_EQ(errors[0]["text"].get<std::string>().rfind("tap: ", 0), 0u) << line;
        // The state command after the bad line must not have run.
        EXPECT_TRUE(run.OfType("state").empty()) << line;
    }
    fs::remove_all(dir);
}

TEST(EconomyRunTest, BadSceneContentIsOneClearErrorBeforeAnythingStarts) {
    const auto dir = FreshFolder("");
    // Each content has one fault, and field is the path the refusal must name. Slots are tried at
    // 0 and at 51, one above the default of 50. The lists of seven anchors and fourteen cameras
    // have a fault in an element, so there the path carries an index.
    const struct {
        const char* content;
        const char* field;
    } cases[] = {
        {R"({"economy": {"slots": 0}})", "economy.slots"},
        {R"({"economy": {"slots": 51}})", "economy.slots"},
        {R"({"economy": {"slots": "many"}})", "economy.slots"},
        {R"({"economy": {"printInterval": 0}})", "economy.printInterval"},
        {R"({"economy": {"startingMoney": -5}})", "economy.startingMoney"},
        {R"({"economy": {"noteAnchors": [[0, 0, 0]]}})", "economy.noteAnchors"},
        // Beyond a float the point would be infinitely far.
        {R"({"economy": {"noteAnchors": [[0, 1, 0], [0, 1, 0], [0, 1, 0], [0, 1, 0], [0, 1, 0],
                                         [0, 1, 0], [0, 1e300, 0]]}})",
         "economy.noteAnchors[6]"},
        {R"({"economy": {"cameras": [1,2,3,4,5,6,7,8,9,10,11,12,13,14]}})", "economy.cameras[0]"},
        {R"({"economy": {"layout": {"columns": 0}}})", "economy.layout.columns"},
        {R"({"economy": []})", "economy"},
        {R"({"loading": {"barStart": 2}})", "loading.barStart"},
        {R"({"loading": {"totalMB": "1536"}})", "loading.totalMB"},
        {R"({"loading": {"duration": 1, "duration": 2}})", "loading.duration"},
    };
    for (const auto& c : cases) {
        // The same file is overwritten for each case, so one fault is present at a time.
        const auto sceneFile = dir / "scene.json";
        std::ofstream(sceneFile) << c.content;
        auto options = testrun::InMemoryGame(dir / "data");
        options.sceneFile = sceneFile;
        testrun::ExpectRefusedNaming(options, sceneFile, c.field, c.content);
    }
    fs::remove_all(dir);
}

TEST(EconomyRunTest, AbsentSceneContentTakesTheDefaults) {
    const auto dir = FreshFolder("");
    const auto sceneFile = dir / "scene.json";
    std::ofstream(sceneFile) << "{}";
    auto options = testrun::ShippedOptions(dir / "data");
    options.sceneFile = sceneFile;
    // Declared before the game, so it is destroyed after it and covers the game's shutdown too.
    engine::LogCapture quiet;
    app::GameApp game(options, app::MemoryPlatform());
    game.Start();
    // Sixty steps of 1/60 s make one simulated second, enough to pass from loading to the game
    // scene.
    for (int i = 0; i < 60; ++i)
        game.Step(1.0 / 60);
    ASSERT_EQ(game.world().scenes().GetActiveScene().buildIndex, 1);
    int slots = 0, cameras = 0;
    for (auto* o : game.world().Objects()) {
        // Slots are counted by name prefix. PrintersManager starts the same way and has to be left
        // out, or the count would be 51.
        slots += o->name().rfind("Printer", 0) == 0 && o->name() != "PrintersManager";
        cameras += o->name().rfind("View", 0) == 0;
    }
    EXPECT_EQ(slots, 50);
    EXPECT_EQ(cameras, 14);
    fs::remove_all(dir);
}

}  // namespace
