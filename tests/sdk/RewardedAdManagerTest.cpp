/*
 * Follows a rewarded ad from the request through the mediation notifications to the caller's
 * action, the lifetime totals and the next load. Tests call ShowRewardedAd and then drive the
 * simulated ad with rewards, closes and failures, whose effects show after a frame. The action
 * waits in OnAdWatched until the first reward or close calls it, and a new request overwrites it.
 * Only a reward raises the view count and sends the RewardReceived event. Loading goes on by
 * itself: a close or a failed load asks for the next ad.
 */
#include "sdk/AdsTestSupport.h"

using services::AdDrive;
using services::AdFormat;

namespace {

class RewardedAdManagerTest : public adstest::AdsTest {
  protected:
    int Shows() const { return static_cast<int>(run.calls.Calls("mediation", "show").size()); }
    // Matches the whole line including the reason, so rewards of ads shown for another reason are
    // not counted.
    int RewardEvents() const {
        return run.log.Count(
            "BrevaltSDK Sending Statlume ad event: RewardReceived RewardedVideo SimNetwork "
            "interstitial_window 0");
    }
    // Drives all actions before the single frame, so their notifications arrive together in the
    // given order. A failing ASSERT leaves only this helper, and the calling test goes on.
    void Deliver(std::initializer_list<AdDrive> actions) {
        for (AdDrive action : actions)
            ASSERT_EQ(Drive(AdFormat::Rewarded, action), std::nullopt);
        Frames(1);
    }
};

TEST_F(RewardedAdManagerTest, AShownAdCallsTheActionOnceAtItsReward) {
    auto s = Loaded();
    EXPECT_TRUE(s.rewarded->IsRewardedAvailable());
    int called = 0;
    s.rewarded->ShowRewardedAd("interstitial_window", [&] { ++called; });
    // The show reaches mediation within the call itself; the Show event is looked for only after a
    // frame.
    ASSERT_EQ(Shows(), 1);
    Frames(1);
    EXPECT_TRUE(
        run.log.Contains("BrevaltSDK Sending Statlume ad event: Show RewardedVideo SimNetwork "
                         "interstitial_window 0"));
    // Drops the traces of loading and showing, so the exact lists below cover only what reward and
    // close cause.
    run.calls.Clear();
    run.log.Clear();
    Deliver({AdDrive::Reward, AdDrive::Close});
    // Both notifications came in, yet the action ran once.
    EXPECT_EQ(called, 1);
    EXPECT_EQ(s.ltv->GetTotalRewardedAdsViewed(), 1);
    EXPECT_DOUBLE_EQ(s.ltv->GetTotalRevenue(), Device().profile().Ad("rewarded").revenue);
    EXPECT_EQ(RewardEvents(), 1);
    EXPECT_EQ(MediationOps(),
              (std::vector<std::string>{"~rewarded:rewarded", "~closed:rewarded", "load:rewarded"}))
        << "the next ad is loaded at the close";
    EXPECT_EQ(LinesOf("RewardedAdManager"),
              (std::vector<std::string>{"RewardedVideoOnAdRewardedEvent: Rewarded Video Rewarded",
                                        "RewardedVideoOnAdClosedEvent: Rewarded Video Closed",
                                        "LoadRewarded: Loading rewarded ads"}));
}

TEST_F(RewardedAdManagerTest, TheFirstOfCloseAndRewardCallsTheActionOnlyTheRewardCounts) {
    struct Case {
        const char* name;
        std::vector<AdDrive> order;
        int rewardedCount;
    };
    const Case cases[] = {
        {"close, then reward", {AdDrive::Close, AdDrive::Reward}, 1},
        {"close only", {AdDrive::Close}, 0},
    };
    auto s = Loaded();
    // The view total runs on across the cases, so the expectation accumulates: 1 after the first
    // and still 1 after the second. RewardEvents needs no sum because the log is cleared for each
    // case.
    int expectedCount = 0;
    for (const auto& c : cases) {
        // The close in the previous case asked for a new ad, which needs frames before it is
        // available.
        Frames(2);  // the next ad loads
        ASSERT_TRUE(s.rewarded->IsRewardedAvailable()) << c.name;
        run.log.Clear();
        int called = 0;
        s.rewarded->ShowRewardedAd("interstitial_window", [&] { ++called; });
        Frames(1);
        for (AdDrive action : c.order) {
            ASSERT_EQ(Drive(AdFormat::Rewarded, action), std::nullopt) << c.name;
            // One frame per action, so that each notification is checked separately: the first
            // must already have called the action, and the second must not call it again.
            Frames(1);
            EXPECT_EQ(called, 1) << c.name << ": called at the first notification";
        }
        expectedCount += c.rewardedCount;
        EXPECT_EQ(s.ltv->GetTotalRewardedAdsViewed(), expectedCount) << c.name;
        EXPECT_EQ(RewardEvents(), c.rewardedCount) << c.name;
    }
}

TEST_F(RewardedAdManagerTest, AFailedShowKeepsTheActionPendingUntilTheNextRequestReplacesIt) {
    auto s = Loaded();
    int first = 0, second = 0;
    s.rewarded->ShowRewardedAd("interstitial_window", [&] { ++first; });
    Deliver({AdDrive::FailShow});
    // A failed show neither calls the action nor drops it.
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(s.rewarded->OnAdWatched != nullptr) << "still pending";
    EXPECT_TRUE(run.log.Contains(
        "[BrevaltSDK:RewardedAdManager] RewardedVideoOnAdShowFailedEvent: Rewarded Video Show "
        "Failed: 511 - The ad failed to show"));

    // The ad stayed loaded; a second request replaces reason and action.
    s.rewarded->ShowRewardedAd("second_reason", [&] { ++second; });
    Deliver({AdDrive::Reward, AdDrive::Close});
    // The first action was overwritten, not queued, so its caller never hears back. The reward is
    // also reported under the second request's reason.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(
        run.log.Contains("BrevaltSDK Sending Statlume ad event: RewardReceived RewardedVideo "
                         "SimNetwork second_reason 0"));
}

TEST_F(RewardedAdManagerTest, OnlyTheSceneThresholdAndReadinessLimitRewardedAds) {
    auto s = Loaded();
    s.ads->ToggleAds(false);
    EXPECT_TRUE(s.rewarded->IsRewardedAvailable()) << "the ads switch does not apply";

    // Raised only after the ad has loaded, so it is the scene, not a missing ad, that makes
    // rewarded ads unavailable.
    s.ads->FIRST_AD_SCENE = 2;
    int called = 0;
    s.rewarded->ShowRewardedAd("interstitial_window", [&] { ++called; });
    EXPECT_FALSE(s.rewarded->IsRewardedAvailable());
    EXPECT_EQ(Shows(), 0);
    // The refused request is not kept for later: no action runs in the following frames.
    Frames(5);
    EXPECT_EQ(called, 0);
}

TEST_F(RewardedAdManagerTest, LoadOutcomesRaiseAvailabilityAndFailuresReloadAtOnce) {
    UseDevice(DrivenProfile());
    auto s = Build();
    int available = 0, unavailable = 0;
    s.rewarded->OnRewardedAdAvailable = [&] { ++available; };
    s.rewarded->OnRewardedAdUnavailable = [&] { ++unavailable; };
    EXPECT_FALSE(s.rewarded->IsRewardedAvailable());
    EXPECT_TRUE(run.log.Contains(engine::LogLevel::Warning,
                                 "[BrevaltSDK:RewardedAdManager] IsRewardedAvailable: Rewarded ads "
                                 "not initialized. Rewarded ads are not available."));
    s.units->InitializeAds();
    Frames(2);
    EXPECT_EQ(available, 0) << "loaded in the loading scene, below FIRST_AD_SCENE";

    run.SwitchToScene(1);
    // An empty action is allowed, and the close below has to cope with it.
    s.rewarded->ShowRewardedAd("x", nullptr);
    Device().SetAdsFill(false);
    Deliver({AdDrive::Close});  // the next load is asked for, and fails
    Frames(2);
    // A lower bound, because each failure starts another load and the number of rounds depends on
    // the frames run.
    EXPECT_GE(unavailable, 2) << "every failure, each followed by a new load";
    const auto lines = LinesOf("RewardedAdManager");
    const auto failed =
        std::find(lines.begin(), lines.end(),
                  "RewardedVideoOnAdLoadFailedEvent: Rewarded Video Load Failed: No fill");
    ASSERT_NE(failed, lines.end());
    // The line directly after the failure must be the new load, which shows that there is no
    // waiting time between them.
    EXPECT_EQ(*(failed + 1), "LoadRewarded: Loading rewarded ads");

    // No new request is made here: the running retries pick up the ad. This is the first load to
    // finish in a scene where ads are allowed, hence exactly one availability call.
    Device().SetAdsFill(true);
    Frames(2);
    EXPECT_EQ(available, 1);
    EXPECT_TRUE(s.rewarded->IsRewardedAvailable());
}

}  // namespace
