/*
 * Plays short scripts against the headless game and checks its ads through the JSON lines it
 * prints: which ad units are created, when ads show, what they pay and what stops a run. Each test
 * writes its script to a folder of its own, runs the program and filters the output with the
 * helpers of Output. Runs within one test share a data folder, so a later run continues from what
 * the earlier one saved, and their order matters.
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
using nlohmann::json;

// Filters over one run's output. The lists keep the order of the printed lines, which lets a test
// speak of the tenth closed ad by index.
struct Output : testrun::ProgramOutput {
    std::vector<json> Crossings(const std::string& type, const std::string& sdk,
                                const std::string& op) const {
        std::vector<json> out;
        for (auto& line : OfType(type))
            if (line["sdk"] == sdk && line["op"] == op)
                out.push_back(line);
        return out;
    }
    std::vector<json> MediationCalls(const std::string& op, const std::string& format) const {
        std::vector<json> out;
        // Crossings returns copies that can be changed, so indexing a line without a format adds a
        // null that matches nothing, rather than failing.
        for (auto& line : Crossings("call", "mediation", op))
            if (line["args"]["format"] == format)
                out.push_back(line);
        return out;
    }
    // Counts lines whose whole text is equal; a line that merely contains the text does not count.
    int LogCount(const std::string& text) const {
        int n = 0;
        for (auto& line : OfType("log"))
            n += line["text"] == text;
        return n;
    }
};

// Runs the game headless; one data folder per test, so that a second run is a restart.
class AdsRunTest : public ::testing::Test {
  protected:
    // Process id and test name together keep tests that run at the same time apart.
    AdsRunTest()
        : folder(fs::temp_directory_path() /
                 ("mintpress-ads-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // An earlier process with the same id may have left a folder behind, and its saved data
        // would turn a first launch into a restart.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // Also runs after a failed ASSERT, which only leaves the test body.
    ~AdsRunTest() override { fs::remove_all(folder); }

    Output Run(const std::string& script, const std::string& extraArgs = "") {
        const auto scriptFile = folder / "script.txt";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the program starts.
        std::ofstream(scriptFile) << script;
        // The data folder is deliberately not cleared here: calling Run twice is how a test
        // restarts the game.
        return Output{testrun::RunHeadless(folder / "data", scriptFile, extraArgs)};
    }
    // An existing file of the same name is overwritten.
    fs::path WriteFile(const std::string& name, const json& content) {
        auto path = folder / name;
        std::ofstream(path) << content.dump(2);
        return path;
    }
    // Expected ad unit ids are read from the shipped config, so changing an id there does not
    // break the tests.
    static json ShippedProduct() {
        std::ifstream in(std::string(MINTPRESS_SOURCE_DIR) + "/config/product.json");
        return json::parse(in);
    }

    fs::path folder;
};

TEST_F(AdsRunTest, EachLaunchMakesTheThreeAdObjectsFromTheLaunchCounter) {
    const auto units = ShippedProduct()["adUnits"];
    // Fresh install: 0; then the stored 0 is read once more; then 1.
    const int expectedEntry[] = {0, 0, 1};
    // Three starts on one data folder, so the launch counter carries over from each to the next.
    for (int launch = 0; launch < 3; ++launch) {
        const auto out = Run("wait 3\nstate\n");
        ASSERT_EQ(out.exitCode, 0) << out.text.substr(0, 2000);
        for (const char* format : {"interstitial", "rewarded", "banner"}) {
            const auto created = out.MediationCalls("create", format);
            ASSERT_EQ(created.size(), 1u) << format;
            EXPECT_EQ(created[0]["args"]["adUnitId"],
                      units[format]["android"][expectedEntry[launch]])
                << format << ", launch " << launch + 1;
            // The number in the message is the entry used: 0, 0 and 1 for the three launches. The
            // fallback line is expected once for each of the first two and must be absent from the
            // third.
            EXPECT_EQ(
                out.LogCount("[BrevaltSDK:AdUnitManager] TryInitializeAd: Invalid adUnitId: " +
                             std::to_string(launch == 0 ? 0 : launch - 1) +
                             ". Using default ad unit ID 0 for " + format + "."),
                expectedEntry[launch] == 0 ? 1 : 0)
                << format << ", launch " << launch + 1;
        }
        const auto state = out.OfType("state").at(0);
        // The timer is compared with itself because its value depends on timing. The rest must
        // match exactly, so a field added to the ads state fails here too.
        EXPECT_EQ(state["ads"], (json{{"disabled", false},
                                      {"interstitialTimer", state["ads"]["interstitialTimer"]},
                                      {"preIntTimerPassed", true},
                                      {"rewardedAvailable", true},
                                      {"interstitialReady", true},
                                      {"bannerVisible", true}}));
    }
}

TEST_F(AdsRunTest, ADoubleIncomeBoostBoughtWithARewardedAdSurvivesARestart) {
    // The four states are taken before the purchase, after the ad, one frame after a tap, and 62 s
    // later.
    const auto first =
        Run("wait 3\nstate\n"
            "press double_income\nwait 16\nstate\ntap\nframes 1\nstate\n"
            "wait 62\nstate\n");
    ASSERT_EQ(first.exitCode, 0);
    const auto states = first.OfType("state");
    ASSERT_EQ(states.size(), 4u);
    EXPECT_FALSE(states[0]["isDouble"]);
    EXPECT_EQ(first.MediationCalls("show", "rewarded").size(), 1u);
    EXPECT_EQ(first.Crossings("notify", "mediation", "rewarded").size(), 1u);
    const auto& boosted = states[1];
    EXPECT_TRUE(boosted["isDouble"]);
    EXPECT_EQ(boosted["boost"]["running"], true);
    EXPECT_EQ(boosted["boost"]["interactable"], false);
    // 178 s left, so the boost is already counting down when the state is taken.
    EXPECT_EQ(boosted["boost"]["text"], "02:58");
    // A tap pays 2 while the boost runs.
    EXPECT_EQ(states[2]["money"].get<double>() - boosted["money"].get<double>(), 2.0);
    // So does every note: after 62 s at one note of $1 per 4 s, only even sums were paid.
    const double paid = states[3]["money"].get<double>() - states[2]["money"].get<double>();
    // 62 s at 4 s a note holds 15 whole notes, or $30 when doubled; 28 allows for one note fewer.
    EXPECT_GE(paid, 28.0);
    // A single note paid at $1 would make the sum odd.
    EXPECT_EQ(static_cast<long long>(paid) % 2, 0);

    const float left = states[3]["boost"]["timeValue"];
    // Starts on the data the first run left behind, so the boost seen here has come from disk.
    const auto second = Run("wait 1\nstate\n");
    const auto resumed = second.OfType("state").at(0);
    ASSERT_EQ(resumed["scene"], 1);
    EXPECT_EQ(resumed["boost"]["running"], true);
    EXPECT_TRUE(resumed["isDouble"]);
    const float restored = resumed["boost"]["timeValue"];
    EXPECT_GE(restored, left - 1.0f);  // less than a second of this run has passed
    // The saved time may be a few seconds older than the last state seen, and then more time is
    // left than was shown there.
    EXPECT_LE(restored, left + 5.0f);
}

TEST_F(AdsRunTest, TheRewardWindowPaysThroughARewardedAdAndReturnsAfterItsPause) {
    // On the script's clock the states fall at 24, 26, 42, 190 and 193 s, then one frame after the
    // window is closed. The claim is pressed at 26 s.
    const auto out =
        Run("wait 24\nstate\nwait 2\nstate\n"
            "press reward_claim\nwait 16\nstate\n"
            "wait 148\nstate\nwait 3\nstate\n"
            "press reward_close\nframes 1\nstate\n");
    ASSERT_EQ(out.exitCode, 0) << out.text.substr(0, 2000);
    const auto states = out.OfType("state");
    ASSERT_EQ(states.size(), 6u);
    EXPECT_EQ(states[0]["rewardWindow"]["open"], false);
    EXPECT_EQ(states[1]["rewardWindow"],
              (json{{"open", true}, {"price", 2500.0}, {"text", "$2.5K"}}));
    EXPECT_EQ(states[1]["level"]["paused"], true);

    EXPECT_EQ(states[2]["rewardWindow"]["open"], false);
    EXPECT_EQ(states[2]["level"]["paused"], false);
    // At least the price, since other income may arrive during the same 16 s.
    EXPECT_GE(states[2]["money"].get<double>() - states[1]["money"].get<double>(), 2500.0);

    // Still closed at 190 s and open at 193 s: a pause of 150 s must therefore have begun between
    // 40 and 43 s, near the end of the ad and not at the press.
    EXPECT_EQ(states[3]["rewardWindow"]["open"], false) << "150 s after the claim, not before";
    const auto& again = states[4];
    EXPECT_EQ(again["rewardWindow"]["open"], true);
    // The price grows with the level: $2,500 at level 1, $5,000 at level 2.
    EXPECT_EQ(again["rewardWindow"]["price"], 2500.0 * again["level"]["current"].get<int>());
    EXPECT_EQ(states[5]["rewardWindow"]["open"], false);
    EXPECT_EQ(states[5]["level"]["paused"], false);
}

TEST_F(AdsRunTest, TheFirstInterstitialShowsSeventySecondsIntoTheCountdown) {
    const auto out = Run("wait 80\nstate\n");
    ASSERT_EQ(out.exitCode, 0);
    // Stays negative when the timer line is never logged, which the ASSERT below turns into a
    // clear failure.
    double countdownStart = -1;
    for (auto& line : out.OfType("log"))
        if (line["text"].get<std::string>().find("] Update: Interstitial Timer: ") !=
            std::string::npos) {
            // The first timer line appears after one update, so the countdown began a frame, 1/60
            // s, earlier.
            countdownStart = line["rt"].get<double>() - 1.0 / 60;
            break;
        }
    ASSERT_GE(countdownStart, 0);
    const auto shows = out.MediationCalls("show", "interstitial");
    ASSERT_EQ(shows.size(), 1u);
    // Two frames of slack, about 0.033 s.
    EXPECT_NEAR(shows[0]["rt"].get<double>() - countdownStart, 70.0, 2.0 / 60);

    const auto closes = out.Crossings("notify", "mediation", "closed");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(out.LogCount("BrevaltSDK Sending Statlume ad event: Show Interstitial SimNetwork "
                           "Auto Show Interstitial 0"),
              1);
    const double restarted = out.OfType("state").at(0)["ads"]["interstitialTimer"];
    // The countdown starts again at 70 when the ad closes. Were that at 77 s, the state at 80 s
    // would show 70 - 3 = 67.
    EXPECT_NEAR(restarted, 70 - (80 - closes[0]["rt"].get<double>()), 0.05);
}

TEST_F(AdsRunTest, TenCountedAdsSendTheImpressionMilestone) {
    // Short interstitials, and a fast game clock for their countdown.
    const auto device = WriteFile(
        "device.json",
        {{"ads", {{"interstitial", {{"showLength", 0.2}}}, {"rewarded", {{"showLength", 1}}}}}});
    // The rewarded ad runs at normal speed first. At 20 times the speed a 70 s countdown takes 3.5
    // s, so 40 s has room for the nine interstitials still needed.
    const auto out = Run("wait 2\npress double_income\nwait 2\ntimescale 20\nwait 40\n",
                         "--device " + device.string());
    ASSERT_EQ(out.exitCode, 0);
    const auto milestones = out.Crossings("call", "analytics", "designEvent");
    std::vector<json> intervals;
    for (auto& m : milestones)
        if (m["args"]["id"] == "Ad_Impressions:Intervals:10")
            intervals.push_back(m);
    // Exactly one: ads closed after the tenth must not send the milestone again.
    ASSERT_EQ(intervals.size(), 1u);
    // One rewarded ad and nine interstitials: the tenth counted ad sends it.
    const auto closes = out.Crossings("notify", "mediation", "closed");
    ASSERT_GE(closes.size(), 10u);
    // Index 9 is the tenth closed ad, and the event has to leave in the very same frame.
    EXPECT_EQ(intervals[0]["frame"], closes[9]["frame"]);
    EXPECT_EQ(out.Crossings("notify", "mediation", "rewarded").size(), 1u);
}

TEST_F(AdsRunTest, WithAdsSwitchedOffOnlyRewardedAdsShow) {
    // The 75 s wait outlasts the 70 s countdown, so an interstitial would have shown had the
    // switch not held it back.
    const auto out =
        Run("wait 3\nads off\nwait 75\nstate\n"
            "press double_income\nwait 16\nstate\n"
            "ads on\nwait 0.1\nstate\n");
    ASSERT_EQ(out.exitCode, 0);
    const auto states = out.OfType("state");
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0]["ads"]["disabled"], true);
    EXPECT_EQ(states[0]["ads"]["bannerVisible"], false);
    EXPECT_EQ(out.MediationCalls("hide", "banner").size(), 1u);
    // Looks at the whole run, including the moment after ads are switched on again.
    EXPECT_TRUE(out.MediationCalls("show", "interstitial").empty());
    EXPECT_EQ(states[1]["boost"]["running"], true) << "the rewarded ad still showed";
    EXPECT_EQ(states[2]["ads"]["bannerVisible"], true);
}

TEST_F(AdsRunTest, ScriptLinesThatCannotRunStopTheRun) {
    // None of these scripts waits first, so they run before any ad exists; that is why the banner
    // case reports that none has been created.
    const std::pair<const char*, const char*> cases[] = {
        {"ad rewarded close\n", "ad: no rewarded ad is being shown"},
        {"ad video close\n", "ad: \"video\" is not an ad format (interstitial, rewarded, banner)"},
        {"ad banner reward\n", "ad: no banner has been created"},
        {"ads sideways\n", "ads: takes fill on, fill off, on or off"},
    };
    for (auto [script, error] : cases) {
        const auto out = Run(script);
        EXPECT_EQ(out.exitCode, 2) << script;
        const auto errors = out.OfType("error");
        // One error only: the run ends at the line that failed.
        ASSERT_EQ(errors.size(), 1u) << script;
        EXPECT_EQ(errors[0]["text"], error);
    }
}

TEST_F(AdsRunTest, MissingOrMalformedAdUnitIdsStopTheStart) {
    // Removing the whole adUnits object is reported by the first field looked up inside it, not by
    // the object's own name.
    const std::pair<std::string, std::string> cases[] = {
        {"/adUnits", "field \"adUnits.interstitial\" is missing"},
        {"/adUnits/banner/ios", "field \"adUnits.banner.ios\" is missing"},
    };
    for (const auto& [pointer, message] : cases) {
        auto product = ShippedProduct();
        json::json_pointer at(pointer);
        // Erases the last part of the pointer from its parent: for /adUnits/banner/ios, the key
        // ios from the banner object. For /adUnits the parent is the document itself.
        product[at.parent_pointer()].erase(at.back());
        const auto file = WriteFile("product.json", product);
        const auto out = Run("wait 1\n", "--product " + file.string());
        EXPECT_NE(out.exitCode, 0) << pointer;
        // The message has to name the file as well as the field.
        EXPECT_NE(out.text.find(file.string() + ": " + message), std::string::npos)
            << out.text.substr(0, 500);
    }
    // Starts again from the shipped config, so the number put in place of a text is the only thing
    // wrong with it.
    auto product = ShippedProduct();
    product["adUnits"]["rewarded"]["android"][1] = 7;
    const auto file = WriteFile("product.json", product);
    const auto out = Run("wait 1\n", "--product " + file.string());
    EXPECT_NE(out.exitCode, 0);
    // The index in the message counts from 0, so [1] is the second Android id.
    EXPECT_NE(out.text.find("field \"adUnits.rewarded.android[1]\" must be a text"),
              std::string::npos);
}

}  // namespace
