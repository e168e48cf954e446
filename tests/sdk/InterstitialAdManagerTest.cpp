/*
 * Runs the interstitial pacing frame by frame in a simulated world and judges it by the recorded
 * mediation calls, the captured log and the countdown value. Tests build an ads stack, with Paced
 * when an ad should be loaded, then move time with Seconds or Frames. Drive plays the user or ad
 * network on the shown ad, and a frame has to run afterwards before its effects are checked. The
 * countdown moves only in frames that qualify, so several tests freeze it on purpose to compare
 * exact values.
 */
#include "sdk/AdsTestSupport.h"

using adstest::Bracket;
using adstest::Parameter;
using engine::LogLevel;
using services::AdDrive;
using services::AdFormat;

namespace {

// Preference key that holds 1 once the pre-interstitial delay is completed. It is absent while the
// delay is still running, so the key's presence matters as well as its value.
constexpr char16_t PRE_INT_TIMER[] = u"pre_int_timer";

class InterstitialAdManagerTest : public adstest::AdsTest {
  protected:
    // Interstitials may show in the game scene; the pre-interstitial delay as given.
    adstest::AdStack Paced(int preInterstitialTimer = 0,
                           const std::function<void(adstest::AdStack&)>& adjust = {}) {
        return Loaded([&](adstest::AdStack& s) {
            s.ads->FIRST_INT_SCENE = 1;
            s.ads->PRE_INTERSTITIAL_TIMER = preInterstitialTimer;
            // Runs after the two settings above, so a test can override them. An empty function is
            // false here, which makes the default argument a no-op.
            if (adjust)
                adjust(s);
        });
    }
    // Counts show requests sent to mediation, not ads closed or viewed. Clearing run.calls sets it
    // back to zero.
    int Shows() const { return static_cast<int>(run.calls.Calls("mediation", "show").size()); }
    float Timer(const adstest::AdStack& s) const {
        return s.interstitial->GetNextInterstitialTimer();
    }
};

TEST_F(InterstitialAdManagerTest, TheFirstInterstitialShowsAfterSeventySecondsOfPlay) {
    auto s = Paced();
    // The pre-interstitial delay of 0 was completed in the first frame in the game scene.
    EXPECT_TRUE(s.interstitial->PreInterstitialTimerPassed());
    EXPECT_EQ(engine::PlatformPrefs::GetInt(PRE_INT_TIMER), 1);
    // Stops 0.1 s short of the 70 s interval. The skip line expected below proves that shows were
    // being requested and turned down, so the zero count is not mere inactivity.
    Seconds(69.9);
    EXPECT_EQ(Shows(), 0);
    EXPECT_TRUE(
        run.log.Contains("[BrevaltSDK:InterstitialAdManager] ShowInterstitialAd: "
                         "Interstitial ad is not available, skipping ad show"));
    // 69.9 + 0.2 = 70.1 s, which passes the interval by about six frames at 60 frames a second.
    Seconds(0.2);
    ASSERT_EQ(Shows(), 1);
    EXPECT_LE(Timer(s), 0);
    // The countdown stays expired until the ad closes, so in these frames only the readiness test
    // holds back another show.
    Frames(5);
    EXPECT_EQ(Shows(), 1) << "the ad on screen is not ready, so no second show";
    EXPECT_TRUE(
        run.log.Contains("BrevaltSDK Sending Statlume ad event: Show Interstitial SimNetwork Auto "
                         "Show Interstitial 0"));

    ASSERT_EQ(Drive(AdFormat::Interstitial, AdDrive::Close), std::nullopt);
    Frames(1);
    // Restarted at the close, then counted down in the same frame.
    EXPECT_NEAR(Timer(s), 70 - FRAME, 1e-4);
    // The view is counted at the close, and the revenue equals that of exactly one ad, so neither
    // is counted twice.
    EXPECT_EQ(s.ltv->GetTotalInterstitialAdsViewed(), 1);
    EXPECT_DOUBLE_EQ(s.ltv->GetTotalRevenue(), Device().profile().Ad("interstitial").revenue);
}

TEST_F(InterstitialAdManagerTest, PreInterstitialPhaseThenCountdown) {
    // A fresh installation with a delay of 0: the flag is stored in the first qualifying
    // frame and the countdown begins with the next one.
    Paced();
    const auto lines = LinesOf("InterstitialAdManager");
    // rfind with position 0 is a starts-with test. It passes over lines the manager logged before
    // its first counted frame.
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Update: ", 0) == 0;
    });
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(*first, "Update: Pre-Interstitial Timer: 0.016666668");
    // 70 less one frame of 1/60 s is 69.98333. Being the very next line, it shows that the two
    // phases neither overlap nor leave a gap.
    EXPECT_EQ(*(first + 1), "Update: Interstitial Timer: 69.98333");
}

TEST_F(InterstitialAdManagerTest, AnUnfinishedPreInterstitialPhaseStartsAfreshAtTheNextLaunch) {
    auto s = Paced(30);
    // 20 of the 30 seconds pass. Partial progress is not stored, so the key must still be missing.
    Seconds(20);
    EXPECT_FALSE(engine::PlatformPrefs::HasKey(PRE_INT_TIMER));
    EXPECT_EQ(Timer(s), 70.0f) << "no countdown during the delay";

    // The next launch: a new manager on the same installation.
    run.log.Clear();
    Brevalt::SDK::InterstitialAdManager* next = nullptr;
    {
        engine::World::BuildScope scope(run.world);
        next = run.world.CreateObject("Next")->AddComponent<Brevalt::SDK::InterstitialAdManager>();
    }
    // The old manager has only 10 seconds of its delay left. Left enabled, it would store the
    // shared key itself during the 30 seconds below and its log lines would mix with those of the
    // new one.
    s.interstitial->SetEnabled(false);
    Frames(2);
    EXPECT_FALSE(next->PreInterstitialTimerPassed());
    // One frame's worth of time, not 20 seconds and a frame, shows that the new manager began from
    // zero.
    EXPECT_TRUE(run.log.Contains(
        "[BrevaltSDK:InterstitialAdManager] Update: Pre-Interstitial Timer: 0.016666668"));
    Seconds(30);
    EXPECT_TRUE(next->PreInterstitialTimerPassed());
    EXPECT_EQ(engine::PlatformPrefs::GetInt(PRE_INT_TIMER), 1);
}

TEST_F(InterstitialAdManagerTest, TheCountdownCountsOnlyQualifyingScaledPlay) {
    auto s = Paced();
    // One second of play takes the countdown below 70, so the comparisons below would notice a
    // restart as well as further counting.
    Frames(60);
    const float start = Timer(s);

    run.world.time().timeScale = 0;
    Frames(60);
    EXPECT_EQ(Timer(s), start) << "time scale 0";
    run.world.time().timeScale = 1;

    s.ads->ToggleAds(false);
    run.log.Clear();
    Frames(60);
    EXPECT_EQ(Timer(s), start) << "ads switched off";
    EXPECT_TRUE(LinesOf("InterstitialAdManager").empty());
    s.ads->ToggleAds(true);

    // Raising the threshold to 2 puts the game scene, number 1, below it without a scene switch
    // that might itself affect the pacing.
    s.ads->FIRST_INT_SCENE = 2;
    Frames(60);
    EXPECT_EQ(Timer(s), start) << "below FIRST_INT_SCENE";
    // The log was last cleared while the ads were off, so this covers both that stretch and the
    // one below the scene threshold.
    EXPECT_TRUE(LinesOf("InterstitialAdManager").empty()) << "nothing logged by the pacing";
}

TEST_F(InterstitialAdManagerTest, AutomaticShowingOffFreezesTheCountdownUntilABracketTurnsItOn) {
    // The false turns automatic showing off. The Parameter(40) used later leaves it at its
    // default, which is on.
    auto manual = Parameter(70, false);
    auto s = Paced(
        0, [&](adstest::AdStack& s) { s.brackets->defaultAdBracket = Bracket(0, 0, manual); });
    run.log.Clear();
    Frames(120);
    EXPECT_EQ(Timer(s), 70.0f);
    // With automatic showing off, the frame update does not even ask whether an ad is available.
    EXPECT_FALSE(run.log.Contains(
        "[BrevaltSDK:InterstitialAdManager] IsInterstitialAvailable: Checking interstitial "
        "availability..."));

    // A bracket turns it on: the countdown restarts at that bracket's interval.
    s.brackets->adBrackets = {Bracket(1, 5, Parameter(40))};
    // Scene 0 is below FIRST_INT_SCENE, so the new 40 seconds can be read exactly before any frame
    // takes time off them. Scene 1 then lets them run.
    run.SwitchToScene(0);
    EXPECT_EQ(Timer(s), 40.0f);
    run.SwitchToScene(1);
    Frames(2);
    EXPECT_LT(Timer(s), 40.0f);
}

TEST_F(InterstitialAdManagerTest, ForcedCallbacks) {
    UseDevice(DrivenProfile());
    Device().SetAdsFill(false);  // nothing ever loads
    auto s = Build([](adstest::AdStack& s) { s.ads->FIRST_INT_SCENE = 1; });
    s.units->InitializeAds();
    run.SwitchToScene(1);
    struct Case {
        bool forceOnEnded;
        int calls;
    };
    // Both cases are skipped for lack of an ad. Only forceOnEnded decides whether the callback
    // still runs, and it then runs before ShowInterstitialAd returns.
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        run.log.Clear();
        int called = 0;
        s.interstitial->ShowInterstitialAd("level_end", true, c.forceOnEnded, [&] { ++called; });
        EXPECT_EQ(called, c.calls) << "forceOnEnded " << c.forceOnEnded;
        const auto lines = LinesOf("InterstitialAdManager");
        const auto skipped =
            std::find(lines.begin(), lines.end(),
                      "ShowInterstitialAd: Interstitial ad is not available, skipping ad show");
        ASSERT_NE(skipped, lines.end());
        // The forcing line must directly follow the skip line when forced and must not when
        // unforced. The end check comes first because the skip line may be the last one.
        EXPECT_EQ(skipped + 1 != lines.end() &&
                      *(skipped + 1) == "ShowInterstitialAd: Forcing OnEnded action invoked",
                  c.forceOnEnded);
    }
    EXPECT_EQ(Shows(), 0);
}

TEST_F(InterstitialAdManagerTest, AForcedTimerShowsAtOnceAndTheCloseCallsBackBeforeTheRestart) {
    auto s = Paced();
    float timerAtCallback = -1;
    int called = 0;
    s.interstitial->ShowInterstitialAd("level_end", true, true, [&] {
        ++called;
        timerAtCallback = Timer(s);
    });
    // The show happens inside the call, with no frame in between and the 70 second countdown
    // hardly begun, because the second argument overrides the timer.
    ASSERT_EQ(Shows(), 1);
    EXPECT_EQ(called, 0) << "runs when the ad closes";
    s.ads->FIRST_INT_SCENE = 2;  // keep the countdown where it is
    Frames(1);
    const float before = Timer(s);
    // Drops the earlier load and show, so that the list checked below holds just the close and the
    // reload it triggers.
    run.calls.Clear();
    ASSERT_EQ(Drive(AdFormat::Interstitial, AdDrive::Close), std::nullopt);
    Frames(1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(timerAtCallback, before) << "the callback runs before the countdown restarts";
    // Exactly 70, not 70 less a frame as in the first test, because the raised scene threshold
    // keeps the restarted countdown still.
    EXPECT_EQ(Timer(s), 70.0f);
    EXPECT_EQ(MediationOps(),
              (std::vector<std::string>{"~closed:interstitial", "load:interstitial"}));
    EXPECT_EQ(s.ltv->GetTotalInterstitialAdsViewed(), 1);
    EXPECT_EQ(LinesOf("InterstitialAdManager").back(),
              "InterstitialOnAdClosedEvent: Interstitial Ad Closed: SimNetwork");
}

TEST_F(InterstitialAdManagerTest, ClicksAreReportedAndFailedShowsOnlyLogged) {
    auto s = Paced();
    s.interstitial->ShowInterstitialAd("level_end", true, false, nullptr);
    ASSERT_EQ(Drive(AdFormat::Interstitial, AdDrive::Click), std::nullopt);
    Frames(1);
    EXPECT_TRUE(run.log.Contains(
        "BrevaltSDK Sending Statlume ad event: Clicked Interstitial SimNetwork level_end 0"));
    EXPECT_TRUE(
        run.log.Contains("[BrevaltSDK:InterstitialAdManager] InterstitialOnAdClickedEvent: "
                         "Interstitial Ad Clicked: SimNetwork"));

    ASSERT_EQ(Drive(AdFormat::Interstitial, AdDrive::FailShow), std::nullopt);
    // The failure is handled in the next frame, so clearing here removes the original load but
    // would still catch a reload.
    run.calls.Clear();
    Frames(1);
    EXPECT_TRUE(run.log.Contains(
        "[BrevaltSDK:InterstitialAdManager] InterstitialOnAdShowFailedEvent: Interstitial Ad Show "
        "Failed: 511 - The ad failed to show"));
    EXPECT_EQ(run.calls.Calls("mediation", "load").size(), 0u) << "no reload";
    // The ad was requested and failed, yet no view is counted.
    EXPECT_EQ(s.ltv->GetTotalInterstitialAdsViewed(), 0);
}

TEST_F(InterstitialAdManagerTest, AFailedLoadIsRetriedAtOnce) {
    UseDevice(DrivenProfile());
    Device().SetAdsFill(false);
    auto s = Build();
    s.units->InitializeAds();
    Frames(3);
    const auto lines = LinesOf("InterstitialAdManager");
    const auto failed =
        std::find(lines.begin(), lines.end(),
                  "InterstitialOnAdLoadFailed: Interstitial Ad Load Failed: No fill");
    ASSERT_NE(failed, lines.end());
    // The new load is the very next line after the failure, so no delay or other step lies between
    // them.
    EXPECT_EQ(*(failed + 1), "LoadInterstitial: Loading interstitial ads");
    EXPECT_GE(run.calls.Calls("mediation", "load").size(), 4u);
}

TEST_F(InterstitialAdManagerTest, WithoutAnAdUnitManagerTheReadinessTestFails) {
    auto s = Paced();
    run.world.Destroy(s.units->gameObject());
    Brevalt::SDK::InterstitialAdManager* orphan = nullptr;
    {
        engine::World::BuildScope scope(run.world);
        orphan =
            run.world.CreateObject("Orphan")->AddComponent<Brevalt::SDK::InterstitialAdManager>();
    }
    // Lets a frame pass before the log is cleared, so that lines from the set-up cannot satisfy
    // the checks below.
    Frames(1);
    run.log.Clear();
    EXPECT_FALSE(orphan->IsInterstitialAvailable(true));
    EXPECT_TRUE(run.log.Contains(LogLevel::Error,
                                 "[BrevaltSDK:InterstitialAdManager] IsInterstitialAvailable: "
                                 "NullReferenceException in IsInterstitialReady: "
                                 "AdUnitManager.Instance is not set"));
    // The time test is still evaluated and logged after the readiness test has failed. It is True
    // because the argument forces it, since this manager has not counted down.
    EXPECT_TRUE(
        run.log.Contains("[BrevaltSDK:InterstitialAdManager] IsInterstitialAvailable: "
                         "IsTimeToShowAd: True"));
}

}  // namespace
