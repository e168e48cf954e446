/*
 * Checks that the economy's numbers can come from a JSON file: that the file is read, that its
 * values show up in play, and that a faulty one is refused. The reading tests compare parsed
 * tunings in this process. The play tests write a file and a script into a fresh folder, run the
 * game headless with both, and compare the JSON state lines it prints with values worked out from
 * the file. The refusal tests expect the offending field to be named and the data folder not to
 * exist afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ConfigRefusal.h"
#include "ProgramRun.h"
#include "app/GameApp.h"
#include "app/scenes/EconomyTuningConfig.h"

namespace {

namespace fs = std::filesystem;
using testrun::FreshFolder;
using testrun::RunShell;

// The temporary stream closes at the end of its statement, so the text is on disk before the path
// is returned. An existing file is overwritten, which lets the refusal cases reuse one path.
fs::path Write(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
    return file;
}

// Picks a state line by its zero-based place among the run's state lines, which is the order of
// the script's `state` commands. An index past the last one gives an empty object instead of
// reading outside the list.
nlohmann::json StateLine(const testrun::ProgramOutput& out, size_t index) {
    const auto states = out.OfType("state");
    return index < states.size() ? states[index] : nlohmann::json::object();
}

}  // namespace

// The shipped file and an empty one both read as the tuning the game has without a file,
// so every run plays as it did before the tuning became data.
TEST(EconomyFileTest, TheShippedFileAndAnEmptyOneAreTheBuiltInTuning) {
    const auto shipped = app::EconomyTuningConfig::Read(
        app::ConfigFile::Load(fs::path(MINTPRESS_SOURCE_DIR) / "config/economy.json"));
    EXPECT_TRUE(shipped == game::EconomyTuning::Shipped());
    const auto empty =
        app::EconomyTuningConfig::Read(app::ConfigFile(nlohmann::json::object(), "{}"));
    EXPECT_TRUE(empty == game::EconomyTuning::Shipped());
    // Without this check, an equality that ignored the nested tables, or was true for everything,
    // would let both comparisons above pass.
    game::EconomyTuning changed = shipped;
    changed.levels.lengths[3].seconds = 421;
    EXPECT_FALSE(changed == shipped);  // the comparison sees into the tables
}

// Every number of the tuning reaches the game that plays: prices and their steps, the
// first-run balance and interval, level lengths, the reward window's sum and timing, the
// top denomination.
TEST(EconomyFileTest, ATunedFileChangesWhatThePlayerSees) {
    const auto dir = FreshFolder("economy");
    const auto economy = Write(dir / "economy.json", R"({
        "startingMoney": 1000, "printInterval": 2,
        "upgrades": {"add_printer": {"startPrice": 3, "priceSteps": [{"below": 5, "step": 7}],
                                     "finalStep": 100},
                     "bill": {"startPrice": 1, "priceSteps": [], "finalStep": 1}},
        "maxDenomination": 3,
        "levels": {"lengths": [{"upTo": 1, "seconds": 20}], "longest": 40},
        "rewardWindow": {"rewardPerLevel": 100, "firstOfferAfter": 5, "repeatAfter": 10}
    })");
    // The five `state` commands give the indices 0 to 4 used below. The presses before the second
    // one buy one printer and then upgrade bills, so two printers are there to upgrade. The next
    // two purchases come after the upgrades and start at 1, which leaves a pair to merge.
    const auto script =
        Write(dir / "script.txt",
              "wait 1\nstate\npress add_printer\npress bill\npress bill\n"
              "press bill\nstate\npress add_printer\npress add_printer\npress merge\n"
              "state\nwait 6\nstate\nwait 20\nstate\n");
    const auto out = testrun::RunHeadless(dir / "data", script, "--economy " + economy.string());
    ASSERT_EQ(out.exitCode, 0) << out.text.substr(0, 2000);

    const auto first = StateLine(out, 0);
    EXPECT_EQ(first["money"], 1000.0);
    EXPECT_EQ(first["buttons"]["add_printer"]["price"], 3.0);
    // One second has already been played, so a reading of 2 is the printer's interval and not the
    // time left.
    EXPECT_EQ(first["printers"][0]["timer"], 2.0);
    EXPECT_EQ(first["level"]["duration"], 20.0);

    const auto bought = StateLine(out, 1);
    EXPECT_EQ(bought["buttons"]["add_printer"]["price"], 10.0);  // 3 + the step below 5
    EXPECT_EQ(bought["printersCount"], 2);
    // Three bill upgrades stop at the top denomination of 3.
    EXPECT_EQ(bought["printers"][0]["value"], 3);
    EXPECT_EQ(bought["printers"][1]["value"], 3);
    // The cap holds the printers' value at 3, yet the button does not report itself as finished.
    EXPECT_EQ(bought["buttons"]["bill"]["isMax"], false);

    // 3, 3, 1, 1: a printer at 3 is full, so the two of 1 merge into one of 2.
    const auto merged = StateLine(out, 2);
    EXPECT_EQ(merged["printersCount"], 3);
    EXPECT_EQ(merged["printers"][0]["value"], 3);
    EXPECT_EQ(merged["printers"][1]["value"], 3);
    EXPECT_EQ(merged["printers"][2]["value"], 2);
    // The merge turns four printers into three, and the last slot is the one left inactive.
    EXPECT_EQ(merged["printers"][3]["active"], false);

    // The waits add up to 1 + 6 = 7 seconds, past the first offer at 5. At level 1 the sum is 100
    // x 1.
    const auto offered = StateLine(out, 3);
    EXPECT_EQ(offered["rewardWindow"]["open"], true);
    EXPECT_EQ(offered["rewardWindow"]["price"], 100.0);
    EXPECT_EQ(offered["level"]["paused"], true);

    // The open window holds the 20 s level still.
    const auto later = StateLine(out, 4);
    // The waits now total 27 seconds, so a level clock that kept running would have passed 20 and
    // reached level 2.
    EXPECT_EQ(later["level"]["current"], 1);
    fs::remove_all(dir);
}

TEST(EconomyFileTest, TheLevelTableAndItsLongestLevelApply) {
    const auto dir = FreshFolder("economy");
    // Level 1 lasts 3 seconds, and level 2, beyond the table, takes the longest length of 4, so
    // the levels change at 3 and 7 seconds. The states at 4 and 8 seconds therefore show levels 2
    // and 3. The late first offer keeps a reward window from opening and pausing the level.
    const auto economy = Write(dir / "economy.json", R"({
        "levels": {"lengths": [{"upTo": 1, "seconds": 3}], "longest": 4},
        "rewardWindow": {"firstOfferAfter": 1000}
    })");
    const auto script = Write(dir / "script.txt", "wait 4\nstate\nwait 4\nstate\n");
    const auto out = testrun::RunHeadless(dir / "data", script, "--economy " + economy.string());
    ASSERT_EQ(out.exitCode, 0) << out.text.substr(0, 2000);
    EXPECT_EQ(StateLine(out, 0)["level"]["current"], 2);
    EXPECT_EQ(StateLine(out, 0)["level"]["duration"], 4.0);
    EXPECT_EQ(StateLine(out, 1)["level"]["current"], 3);
    fs::remove_all(dir);
}

TEST(EconomyFileTest, ABadFileIsRefusedNamingTheFieldBeforeAnythingIsWritten) {
    const auto dir = FreshFolder("economy");
    // Each case pairs a file with the dotted path its refusal must quote, list indices counted
    // from zero. Order faults are blamed on the later entry: `below` 100 then 50 fails at [1], as
    // does `upTo` 3 repeated. Print speed cuts run the other way, so `above` 1 then 2 is refused.
    const struct {
        const char* content;
        const char* field;
    } cases[] = {
        {R"({"startingMony": 5})", "startingMony"},
        {R"({"startingMoney": -1})", "startingMoney"},
        // The JSON library would take the last of the two.
        {R"({"upgrades": {"merge": {"startPrice": 5}, "merge": {"finalStep": 9}}})",
         "upgrades.merge"},
        {R"({"printInterval": 0})", "printInterval"},
        {R"({"upgrades": {"speed": {"startPrice": "15"}}})", "upgrades.speed.startPrice"},
        {R"({"upgrades": {"turbo": {}}})", "upgrades.turbo"},
        {R"({"upgrades": {"merge": {"priceSteps": [{"below": 100, "step": 30},
                                                   {"below": 50, "step": 10}]}}})",
         "upgrades.merge.priceSteps[1].below"},
        {R"({"upgrades": {"bill": {"priceSteps": [{"below": 100}]}}})",
         "upgrades.bill.priceSteps[0].step"},
        {R"({"upgrades": {"income": {"priceSteps": [{"below": 100, "step": 3, "x": 1}]}}})",
         "upgrades.income.priceSteps[0].x"},
        {R"({"printSpeed": {"minInterval": 0}})", "printSpeed.minInterval"},
        {R"({"printSpeed": {"cuts": [{"above": 1, "cut": 0.1}, {"above": 2, "cut": 1}]}})",
         "printSpeed.cuts[1].above"},
        {R"({"maxDenomination": 11})", "maxDenomination"},
        {R"({"maxDenomination": 2.5})", "maxDenomination"},
        {R"({"income": {"finalStep": 0}})", "income.finalStep"},
        {R"({"levels": {"lengths": [{"upTo": 3, "seconds": 60}, {"upTo": 3, "seconds": 90}]}})",
         "levels.lengths[1].upTo"},
        {R"({"levels": {"lengths": {"upTo": 3}}})", "levels.lengths"},
        {R"({"rewardWindow": {"repeatAfter": 0}})", "rewardWindow.repeatAfter"},
        {R"({"boost": {"seconds": 1e300}})", "boost.seconds"},
        {R"({"boost": 180})", "boost"},
    };
    for (const auto& c : cases) {
        const auto file = Write(dir / "economy.json", c.content);
        auto options = testrun::InMemoryGame(dir / "data");
        options.economyFile = file;
        testrun::ExpectRefusedNaming(options, file, c.field, c.content);
        EXPECT_FALSE(fs::exists(dir / "data")) << c.content;
    }
    fs::remove_all(dir);
}

// Each front end takes the file and stops at a bad one with status 1 before it opens a
// window, plays or writes a save.
TEST(EconomyFileTest, RunPlayAndSimRefuseABadFile) {
    const auto dir = FreshFolder("economy");
    const auto file = Write(dir / "economy.json", R"({"boost": {"secs": 1}})");
    const auto script = Write(dir / "script.txt", "frames 1\n");
    const std::string economy = " --economy " + file.string();
    const std::string data = " --data-dir " + (dir / "data").string();
    for (const std::string& command :
         {"run --headless --script " + script.string(), "play --script " + script.string(),
          std::string("sim --minutes 1")}) {
        // Standard error is joined to the output so the message is found on either stream. The
        // status alone would not be enough, since another failure could also end with 1.
        const auto out = RunShell(std::string("cd ") + MINTPRESS_SOURCE_DIR + " && " +
                                  MINTPRESS_BIN + " " + command + data + economy + " 2>&1");
        EXPECT_EQ(out.exitCode, 1) << command << "\n" << out.text;
        EXPECT_NE(out.text.find("field \"boost.secs\""), std::string::npos) << out.text;
        EXPECT_FALSE(fs::exists(dir / "data")) << command;
    }
    fs::remove_all(dir);
}
