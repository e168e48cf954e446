/*
 * Checks what a short game leaves on disk and what it reports when it is refused. A run goes one
 * of two ways: RunOn starts the program on a script through testrun::RunHeadless, while
 * RunWithScene builds the game in this process and turns a ConfigError into text. The stored play
 * time is not read from the store directly but from the log of one more start, so reading it is
 * itself a game run on that folder. For this reason the first test works on copies of one seeded
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ShippedOptions.h"
#include "app/GameApp.h"
#include "app/ProgramRun.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/headless/HeadlessRunner.h"
#include "engine/Log.h"

// Starting and stopping the game never writes what it has not read first: a run that stops
// on its first frame keeps the stored totals, and a refused configuration writes nothing.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Source(const std::string& relative) {
    return std::string(MINTPRESS_SOURCE_DIR) + "/" + relative;
}

json ShippedScene() {
    std::ifstream in(Source("config/scene.json"));
    return json::parse(in);
}

// Each call overwrites the same script.txt in dir, so runs sharing a dir must follow one another.
// The temporary stream closes at the end of its statement, which puts the whole script on disk
// before the program opens it.
testrun::ProgramOutput RunOn(const fs::path& data, const fs::path& dir, const std::string& script) {
    std::ofstream(dir / "script.txt") << script;
    return testrun::RunHeadless(data, dir / "script.txt", "", "/dev/null");
}

// The stored total play time as the next start reads it.
std::string StoredPlayTime(const fs::path& data, const fs::path& dir) {
    const std::string prefix = "[BrevaltSDK:LtvCollector] Load: Loaded timeFinished: ";
    for (const auto& line : RunOn(data, dir, "frames 1\n").OfType("log")) {
        const std::string text = line["text"];
        // rfind with position 0 matches only at the start of the text, so a log line that merely
        // quotes the prefix further on is passed over.
        if (text.rfind(prefix, 0) == 0)
            return text.substr(prefix.size());
    }
    // Holds no '.', which lets the caller tell it from a played time.
    return "(no load line)";
}

// The game in this process on a scene file; the ConfigError it stops with, or "".
std::string RunWithScene(const fs::path& data, const fs::path& sceneFile, std::ostream& out) {
    // An empty result means only that no ConfigError came; the exit code of runner.Run is dropped,
    // and other exceptions pass through to the test. Game and runner live inside the try block, so
    // both are destroyed before this returns, which the open-files test below depends on.
    auto options = testrun::ShippedOptions(data);
    options.sceneFile = sceneFile;
    engine::LogCapture quiet;
    try {
        app::GameApp game(options, app::DesktopPlatform());
        app::HeadlessRunner runner(game, out);
        std::istringstream script("wait 3\nstate\n");
        runner.Run(script);
    } catch (const app::ConfigError& e) {
        return e.what();
    }
    return "";
}

TEST(StartStopRunTest, ARunStoppedOnItsFirstFrameKeepsTheStoredPlayTime) {
    const auto dir = testrun::FreshFolder("startstop");
    const auto seeded = dir / "seeded";
    ASSERT_EQ(RunOn(seeded, dir, "wait 5\n").exitCode, 0);
    // StoredPlayTime runs a game on the folder it reads, so it gets a copy and the seeded folder
    // stays as "wait 5" left it.
    fs::copy(seeded, dir / "probe", fs::copy_options::recursive);
    const std::string played = StoredPlayTime(dir / "probe", dir);
    // Rules out the "(no load line)" fallback and a plain "0". Otherwise two runs without a load
    // line would compare equal below and the test would prove nothing.
    ASSERT_NE(played.find('.'), std::string::npos) << played;

    std::ofstream(dir / "bad-scene.json") << R"({"ads": {"FIRST_AD_SCENE": "one"}})";
    // Each case checks its own ending, since they differ: exit code 0 for a normal stop, 2 for an
    // unknown command, and a ConfigError text for the run in this process.
    const struct {
        const char* name;
        std::function<void(const fs::path& data)> stop;
    } cases[] = {
        {"quit", [&](const fs::path& d) { EXPECT_EQ(RunOn(d, dir, "quit\n").exitCode, 0); }},
        {"pause", [&](const fs::path& d) { EXPECT_EQ(RunOn(d, dir, "pause\n").exitCode, 0); }},
        {"pause, resume, quit",
         [&](const fs::path& d) { EXPECT_EQ(RunOn(d, dir, "pause\nresume\nquit\n").exitCode, 0); }},
        {"a bad first line",
         [&](const fs::path& d) { EXPECT_EQ(RunOn(d, dir, "fly\n").exitCode, 2); }},
        {"a configuration error",
         [&](const fs::path& d) {
             std::ostringstream out;
             EXPECT_NE(RunWithScene(d, dir / "bad-scene.json", out), "");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = dir / "case";
        // Copying onto existing files would throw with these copy options, and leftovers of the
        // previous case would mix with the seeded state.
        fs::remove_all(data);
        fs::copy(seeded, data, fs::copy_options::recursive);
        c.stop(data);
        EXPECT_EQ(StoredPlayTime(data, dir), played);
    }
    fs::remove_all(dir);
}

TEST(StartStopRunTest, ARefusedSceneCallsNoServiceAndWritesNothing) {
    const auto dir = testrun::FreshFolder("startstop");
    // 100 arrays inside each other, set under "ads" and "extra", give 102 levels with the two
    // objects around them, well past the limit of 64.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    const struct {
        const char* field;  // named in the message
        std::function<void(json&)> edit;
    } cases[] = {
        {"startup", [](json& s) { s["startup"] = json::array(); }},
        {"startup.analyticsInitializer", [](json& s) { s["startup"]["analyticsInitializer"] = 1; }},
        {"startup.appListFetcher", [](json& s) { s["startup"]["appListFetcher"] = "no"; }},
        {"startup.internetManager", [](json& s) { s["startup"]["internetManager"] = 60; }},
        {"startup.internetManager.checkInterval",
         [](json& s) { s["startup"]["internetManager"]["checkInterval"] = -1; }},
        {"startup.internetManager.gracePeriod",
         [](json& s) { s["startup"]["internetManager"]["gracePeriod"] = 1e300; }},
        {"startup.internetManager.useGracePeriod",
         [](json& s) { s["startup"]["internetManager"]["useGracePeriod"] = "yes"; }},
        {"startup.offlinePanelText", [](json& s) { s["startup"]["offlinePanelText"] = 5; }},
        {"startup.consentForm", [](json& s) { s["startup"]["consentForm"] = "form"; }},
        {"startup.consentForm.accept",
         [](json& s) { s["startup"]["consentForm"]["accept"] = json::array(); }},
        {"ads", [](json& s) { s["ads"] = 1; }},
        {"ads.FIRST_AD_SCENE", [](json& s) { s["ads"]["FIRST_AD_SCENE"] = -1; }},
        {"ads.ADS_DISABLED", [](json& s) { s["ads"]["ADS_DISABLED"] = 0; }},
        {"ads.adParameters.standard.INTERSTITIAL_INTERVAL",
         [](json& s) { s["ads"]["adParameters"]["standard"]["INTERSTITIAL_INTERVAL"] = "70"; }},
        {"ads.adBrackets", [](json& s) { s["ads"]["adBrackets"] = json::object(); }},
        {"ads.adBrackets[0].adParameter",
         [](json& s) { s["ads"]["adBrackets"][0]["adParameter"] = "missing"; }},
        {"ads.defaultAdBracket.startingLevel",
         [](json& s) { s["ads"]["defaultAdBracket"]["startingLevel"] = 1.5; }},
        {"ads.interstitial.autoShowInterstitialReason",
         [](json& s) { s["ads"]["interstitial"]["autoShowInterstitialReason"] = false; }},
        {"ads.banner.bannerSizeWidth", [](json& s) { s["ads"]["banner"]["bannerSizeWidth"] = 0; }},
        {"events", [](json& s) { s["events"] = json::array(); }},
        {"events.sendAttributionEvents", [](json& s) { s["events"]["sendAttributionEvents"] = 1; }},
        {"nested deeper than 64 levels", [&](json& s) { s["ads"]["extra"] = json::parse(deep); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Read anew for each case, so an edit never meets the damage done by the one before and
        // the message can be tied to a single setting.
        json scene = ShippedScene();
        c.edit(scene);
        const auto sceneFile = dir / "scene.json";
        std::ofstream(sceneFile) << scene.dump();
        const auto data = dir / "data";
        std::ostringstream out;
        const std::string error = RunWithScene(data, sceneFile, out);
        // The message has to start the complaint with the path of the scene file and ": ", then
        // name the field somewhere in its text.
        EXPECT_NE(error.find(sceneFile.string() + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        // Matches the compact JSON form, without a space after the colon; a change in how lines
        // are written would need the same change here.
        EXPECT_EQ(out.str().find("\"type\":\"call\""), std::string::npos) << out.str();
        // The test only names this folder and never creates it, so its existence would mean the
        // refused game had made it. Removing it afterwards keeps one failing case from failing the
        // next.
        EXPECT_FALSE(fs::exists(data));
        fs::remove_all(data);
    }
    fs::remove_all(dir);
}

}  // namespace

// A game that has ended lets go of its folder: nothing in this process still holds the
// store's files open once the folder's lock is free for the next game or the tool.
TEST(StartStopRunTest, AnEndedGameHoldsNoFileOfItsStoreOpen) {
    const auto dir = testrun::FreshFolder("startstop");
    const auto data = dir / "data";
    // Counts the descriptors of this process that point into the data folder. Link targets are
    // resolved paths, so data is made canonical before the comparison. A descriptor may be gone by
    // the time its link is read, hence the error code instead of an exception.
    const auto openInData = [&] {
        int count = 0;
        for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const auto target = fs::read_symlink(fd.path(), ec);
            if (!ec && target.string().rfind(fs::weakly_canonical(data).string(), 0) == 0)
                ++count;
        }
        return count;
    };
    {
        std::ostringstream out;
        ASSERT_EQ(RunWithScene(data, Source("config/scene.json"), out), "");
    }
    // Shows that a store was really written; with no file there, a count of zero would say
    // nothing.
    ASSERT_TRUE(fs::exists(data / "prefs.sqlite3"));
    EXPECT_EQ(openInData(), 0);
    fs::remove_all(dir);
}
