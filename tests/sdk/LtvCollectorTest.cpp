/*
 * Drives an LtvCollector through runs of the game and checks its log, the events that reach the
 * simulated attribution service and the values left in Vaultkeep. A test that resumes stored
 * values seeds them first and then calls Started, whose single frame makes the collector load
 * them. Ad counts and revenue are saved at each change, whereas play time is saved at scene loads,
 * pauses and quit. Several tests therefore compare the collector's own value with the stored one
 * at a precise moment.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/GameObject.h"
#include "sdk/EventsTestSupport.h"
#include "sdk/NumberText.h"
#include "sdk/ads/AdImpressionIntervalsManager.h"
#include "sdk/attribution/LtvCollector.h"
#include "sdk/events/BrevaltSDKEventsManager.h"

using Brevalt::SDK::LtvCollector;
using eventstest::Parameters;
using vaultkeep::Vaultkeep;
using Pairs = std::vector<std::pair<std::string, std::string>>;

namespace {

// The tag in front of the collector's log lines; tests append the operation and the message.
constexpr const char* LINE = "[BrevaltSDK:LtvCollector] ";

class LtvCollectorTest : public ::testing::Test {
  protected:
    // GameObject::Create is given no world, so one must exist already: `run` is a member and is
    // therefore built before this body executes.
    LtvCollectorTest() {
        auto* events = engine::GameObject::Create("BrevaltSDKEventsManager");
        events->AddComponent<Brevalt::SDK::BrevaltSDKEventsManager>()->attributionEvents =
            events->AddComponent<Brevalt::SDK::BrevaltAttributionEvents>();
    }

    // The collector of the loading scene, started, with or without impression intervals.
    LtvCollector* Started(bool withIntervals = true) {
        // Without intervals the collector's reference is left unset, which it must tolerate.
        auto* object = engine::GameObject::Create("LtvCollector");
        auto* collector = object->AddComponent<LtvCollector>();
        if (withIntervals)
            collector->adImpressionIntervalsManager =
                object->AddComponent<BrevaltSDK::Ads::AdImpressionIntervalsManager>();
        // Loading happens in this frame, so stored values have to be in place before Started is
        // called.
        run.Frames(1);
        return collector;
    }

    eventstest::EventsWorld run;
};

}  // namespace

TEST_F(LtvCollectorTest, AFreshInstallationLoadsZeroesAndSendsTheLevelsSnapshot) {
    auto* collector = Started(false);
    EXPECT_EQ(LtvCollector::Instance, collector);
    // Compares the whole log, which also fixes the loading order: time, interstitials, rewarded
    // ads, then revenue.
    EXPECT_EQ(run.log.Texts(),
              (std::vector<std::string>{
                  std::string(LINE) + "Load: Loaded timeFinished: 0 from Vaultkeep",
                  std::string(LINE) + "Load: Loaded totalViewedInterstitialAds: 0 from Vaultkeep",
                  std::string(LINE) + "Load: Loaded totalViewedRewardedAds: 0 from Vaultkeep",
                  std::string(LINE) + "Load: Loaded totalRevenue: 0 from Vaultkeep"}));

    collector->AddRevenue(0.25);
    collector->IncrementRewardedAdViewed();
    collector->IncrementInterstitialAdViewed();
    collector->IncrementInterstitialAdViewed();
    EXPECT_TRUE(collector->SendLtvEvent("7"));
    const auto sent = run.AttributionEvents();
    ASSERT_EQ(sent.size(), 1u);
    // The level name "7" selects the token field with the number padded to three digits, while the
    // event itself carries the plain "7".
    EXPECT_EQ(sent[0].token, eventstest::Token("LEVEL_COMPLETED_007"));
    EXPECT_EQ(Parameters(sent[0]), (Pairs{{"name", "level_completed"},
                                          {"level_name", "7"},
                                          {"interstitial_count", "2"},
                                          {"rewarded_count", "1"},
                                          {"completion_time", "0"},
                                          {"total_revenue", "0.25"}}));
    // Every change is saved at once.
    EXPECT_EQ(Vaultkeep::GetInt("TotalViewedInterstitialAds", -1), 2);
    // The default of -1 tells an absent key from a stored zero.
    EXPECT_EQ(Vaultkeep::GetInt("TotalViewedRewardedAds", -1), 1);
    EXPECT_EQ(Vaultkeep::GetString("TotalRevenue", ""), "0.25");
}

TEST_F(LtvCollectorTest, OnlyTheExactNamesOfTheTokenLevelsSendASnapshot) {
    auto* collector = Started(false);
    struct Case {
        const char* name;
        bool sent;
    };
    // Names are matched as exact text: "007" sends nothing although the token field is padded that
    // way, and neither does " 7" or "1.0". A number without a token, such as 101, is refused too.
    const Case cases[] = {{"7", true},    {"105", true},  {"500", true}, {"101", false},
                          {"501", false}, {"007", false}, {"0", false},  {"", false},
                          {" 7", false},  {"1.0", false}};
    for (const auto& c : cases) {
        // Events pile up over the loop, so each case is measured against the count before it.
        const size_t before = run.AttributionEvents().size();
        EXPECT_EQ(collector->SendLtvEvent(c.name), c.sent) << c.name;
        EXPECT_EQ(run.AttributionEvents().size(), before + (c.sent ? 1 : 0)) << c.name;
    }

    std::set<int> withToken;
    // Sweeps below zero and past the highest level tried above. Levels 7, 105 and 500 were already
    // sent and are sent again here, so a repeat is not suppressed.
    for (int level = -5; level <= 1000; ++level)
        if (collector->SendLtvEvent(std::to_string(level)))
            withToken.insert(level);
    std::set<int> expected;
    for (const auto& [level, token] : Brevalt::SDK::BrevaltAttributionEventTokens::LevelTokens())
        expected.insert(level);
    EXPECT_EQ(withToken, expected);
    // Pins the size as well, because comparing the two sets alone would not notice levels dropped
    // from the token table.
    EXPECT_EQ(withToken.size(), 127u);
}

TEST_F(LtvCollectorTest, TheTenthAdIsCountedWithItsRevenueBeforeTheIntervalsSeeTheTotals) {
    auto* collector = Started();
    // Added up in the same steps as the collector's total. Repeated 0.01 is not exact in binary,
    // so formatting a literal 0.11 might give a different text.
    double revenue = 0;
    for (int i = 0; i < 9; ++i) {
        revenue += 0.01;
        collector->AddRevenue(0.01);
        // For i from 0 to 8 this gives five rewarded and four interstitial ads, nine in all and
        // one short of the interval.
        i % 2 ? collector->IncrementInterstitialAdViewed() : collector->IncrementRewardedAdViewed();
    }
    EXPECT_TRUE(run.AttributionEvents().empty());
    // Cleared so that the first line read below belongs to the tenth ad.
    run.log.Clear();

    revenue += 0.02;
    // Revenue goes in before the count because the count triggers the interval event, which must
    // already include this ad's 0.02.
    collector->AddRevenue(0.02);
    collector->IncrementRewardedAdViewed();
    EXPECT_EQ(collector->GetTotalRewardedAdsViewed(), 6);
    EXPECT_NEAR(collector->GetTotalRevenue(), 0.11, 1e-12);
    const auto sent = run.AttributionEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Parameters(sent[0]).at(0).second, "ad_impressions_interval_10");
    EXPECT_EQ(Parameters(sent[0]).at(1).second, Brevalt::SDK::NumberText::Format(revenue));
    const auto texts = run.log.Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              std::string(LINE) + "SendImpressionsEvent: Attempting sending Impressions Event");
    EXPECT_NE(texts[1].find("Sending Ad Impressions Interval Event: 10, Previous Impressions: 0, "
                            "Current Impressions: 10"),
              std::string::npos);
}

TEST_F(LtvCollectorTest, WithoutIntervalsAdsAreStillCountedAndSaved) {
    auto* collector = Started(false);
    for (int i = 0; i < 10; ++i)
        collector->IncrementInterstitialAdViewed();
    // Ten ads would reach the interval, so the absence of an event and of the attempt line comes
    // from the unset reference.
    EXPECT_EQ(Vaultkeep::GetInt("TotalViewedInterstitialAds", -1), 10);
    EXPECT_TRUE(run.AttributionEvents().empty());
    EXPECT_FALSE(run.log.Contains(std::string(LINE) +
                                  "SendImpressionsEvent: Attempting sending Impressions Event"));
}

TEST_F(LtvCollectorTest, PlayTimeIsRealTimeOutsideTheLoadingSceneSavedAtLoadsPausesAndQuit) {
    auto* collector = Started(false);
    // Two seconds of frames in scene 0, none of which may be counted.
    run.Frames(120);
    EXPECT_EQ(collector->GetTimeFinished(), 0.0f) << "the loading scene does not count";

    run.SwitchToScene(1);
    EXPECT_EQ(run.world.scenes().GetActiveScene().buildIndex, 1);
    const float atLoad = Vaultkeep::GetFloat("TimeFinishedLevel", -1);
    EXPECT_EQ(atLoad, collector->GetTimeFinished()) << "saved when the game scene came in";

    // At scale 0 game time stands still, yet 60 frames of 0.5 seconds must still add 30 seconds of
    // play time.
    run.world.time().SetTimeScale(0);
    run.Frames(60, 0.5);
    EXPECT_NEAR(collector->GetTimeFinished() - atLoad, 30.0f, 1e-3) << "scaled time is not used";
    EXPECT_EQ(Vaultkeep::GetFloat("TimeFinishedLevel", -1), atLoad) << "not saved every frame";

    run.world.SetApplicationPaused(true);
    EXPECT_EQ(Vaultkeep::GetFloat("TimeFinishedLevel", -1), collector->GetTimeFinished());
    run.world.SetApplicationPaused(false);
    // Adds five more seconds after the pause, so the value saved there can no longer satisfy the
    // check after quitting.
    run.Frames(10, 0.5);
    run.world.Quit();
    EXPECT_EQ(Vaultkeep::GetFloat("TimeFinishedLevel", -1), collector->GetTimeFinished());
}

TEST_F(LtvCollectorTest, ARestartResumesEveryCounter) {
    // 125.5 and 0.375 are exact in binary, so the logged texts are exact, and 0.375 + 0.125 gives
    // precisely "0.5".
    Vaultkeep::SetFloat("TimeFinishedLevel", 125.5f);
    Vaultkeep::SetInt("TotalViewedInterstitialAds", 4);
    Vaultkeep::SetInt("TotalViewedRewardedAds", 3);
    Vaultkeep::SetString("TotalRevenue", "0.375");
    Vaultkeep::Save();
    auto* collector = Started(false);
    EXPECT_TRUE(
        run.log.Contains(std::string(LINE) + "Load: Loaded timeFinished: 125.5 from Vaultkeep"));
    EXPECT_TRUE(
        run.log.Contains(std::string(LINE) + "Load: Loaded totalRevenue: 0.375 from Vaultkeep"));
    EXPECT_EQ(collector->GetTotalRewardedAdsViewed(), 3);
    EXPECT_EQ(collector->GetTotalInterstitialAdsViewed(), 4);
    collector->AddRevenue(0.125);
    EXPECT_EQ(Vaultkeep::GetString("TotalRevenue", ""), "0.5");
}

TEST_F(LtvCollectorTest, AnUnreadableRevenueStopsLoadingAndSceneLoadsNoLongerSaveTime) {
    Vaultkeep::SetInt("TotalViewedRewardedAds", 3);
    // Revenue is read last, so the failure comes after the counters have loaded and the 3 rewarded
    // ads survive.
    Vaultkeep::SetString("TotalRevenue", "lots");
    Vaultkeep::Save();
    auto* collector = Started(false);
    EXPECT_TRUE(run.log.Contains(engine::LogLevel::Error,
                                 std::string(LINE) +
                                     "Start: Error initializing TractivLtvCollector: Input string "
                                     "'lots' was not in a correct format."));
    EXPECT_EQ(collector->GetTotalRewardedAdsViewed(), 3) << "what loaded before stays";
    EXPECT_EQ(collector->GetTotalRevenue(), 0.0);

    run.SwitchToScene(1);
    run.Frames(30);
    EXPECT_FALSE(Vaultkeep::HasKey("TimeFinishedLevel"));
    // A pause still saves play time after the failed start, unlike the scene load just before it.
    run.world.SetApplicationPaused(true);
    EXPECT_TRUE(Vaultkeep::HasKey("TimeFinishedLevel"));
}

TEST_F(LtvCollectorTest, ASecondCollectorDestroysItselfAndLeavesTheSavedTimeAlone) {
    auto* first = Started(false);
    run.SwitchToScene(1);
    run.Frames(60);
    engine::GameObject::Create("LtvCollector")->AddComponent<LtvCollector>();
    // Lets the second collector notice the first and its destruction take effect before objects
    // are counted.
    run.Frames(1);
    EXPECT_EQ(LtvCollector::Instance, first);
    int collectors = 0;
    // The comparison adds 1 for each object that carries a collector.
    for (auto* object : run.world.Objects())
        collectors += object->GetComponent<LtvCollector>() != nullptr;
    EXPECT_EQ(collectors, 1);
    run.world.Quit();
    EXPECT_EQ(Vaultkeep::GetFloat("TimeFinishedLevel", -1), first->GetTimeFinished());
    // Sixty frames are about one second; the bound leaves room for rounding and shows that the
    // first collector kept counting after the scene switch.
    EXPECT_GT(first->GetTimeFinished(), 0.9f);
}

// Stopped before its first frame, the collector has not read the stored play time: it must
// not write its own zero over it.
TEST_F(LtvCollectorTest, APauseOrQuitBeforeItStartedKeepsTheStoredPlayTime) {
    Vaultkeep::SetFloat("TimeFinishedLevel", 125.5f);
    Vaultkeep::Save();
    // Added directly instead of through Started, which would run a frame and load the stored time.
    engine::GameObject::Create("LtvCollector")->AddComponent<LtvCollector>();
    run.world.SetApplicationPaused(true);
    EXPECT_EQ(Vaultkeep::GetFloat("TimeFinishedLevel", -1), 125.5f);
    run.world.Quit();
    EXPECT_EQ(Vaultkeep::GetFloat("TimeFinishedLevel", -1), 125.5f);
}
