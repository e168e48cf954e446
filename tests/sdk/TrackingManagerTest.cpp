/*
 * Drives the tracking manager's start-up chain in a simulated scene and judges it by the recorded
 * service calls, the log lines and how often OnFinished is raised. Build creates and wires the
 * managers; running frames then carries the chain from the consent answer through analytics,
 * advertising ID, mediation, social and attribution. Other tests break one link, such as consent,
 * a reference or a listener, and follow the retries. A device profile has to be chosen before
 * Build to affect the start-up.
 */
#include "SdkStartupFixture.h"
#include "engine/GameObject.h"
#include "sdk/analytics/BrevaltSDKAnalyticsInitializer.h"
#include "sdk/attribution/BrevaltSDKAttributionInitializer.h"
#include "sdk/mediation/BrevaltSDKMediationManager.h"
#include "sdk/privacy/BrevaltConsentPrivacyManager.h"
#include "sdk/social/BrevaltSDKSocialInitializer.h"
#include "sdk/tracking/BrevaltTrackingManager.h"

namespace Brevalt::SDK {

// Reaches the retry routine directly, for the limit that no public path gets to.
class BrevaltTrackingManagerTestAccess {
  public:
    static void StartRetryAt(BrevaltTrackingManager& manager, int32_t retryCount) {
        // The count is set before the coroutine starts, so the routine sees it from its very first
        // check.
        manager.retryCount = retryCount;
        manager.StartCoroutine(manager.RetryInitialization());
    }
};

}  // namespace Brevalt::SDK

using namespace Brevalt::SDK;
using engine::LogLevel;

namespace {

const std::string TM = "[BrevaltSDK:BrevaltTrackingManager] ";

// mediationManager decides whether the object exists at all, wireMediation whether the tracking
// manager is handed it. With only wireMediation false, the object is in the scene but has to be
// found by searching.
struct SceneOptions {
    bool consentManager = true;
    bool mediationManager = true;
    bool wireMediation = true;
};

class TrackingManagerTest : public SdkStartupTest {
  protected:
    void Build(SceneOptions options = {}) {
        engine::World::BuildScope scope(world);
        BrevaltSDKMediationManager* mediation = nullptr;
        if (options.mediationManager) {
            mediation = Add<BrevaltSDKMediationManager>("Mediation");
            mediation->androidAppKey = "key-1";
        }
        auto* analytics = Add<BrevaltSDKAnalyticsInitializer>("Analytics");
        auto* social = Add<BrevaltSDKSocialInitializer>("Social");
        auto* attribution = Add<BrevaltSDKAttributionInitializer>("Attribution");
        attribution->appToken = "token";
        if (options.consentManager)
            consent = Add<BrevaltConsentPrivacyManager>("Privacy");
        tracking = Add<BrevaltTrackingManager>("Tracking");
        // Without the consent option this passes on a null pointer, which is the unassigned case
        // that Start reports.
        tracking->consentPrivacyManager = consent;
        tracking->analyticsSDKInitializer = analytics;
        tracking->socialSDKInitializer = social;
        tracking->attributionInitializer = attribution;
        if (options.wireMediation)
            tracking->mediationManager = mediation;
        // Added before a test can add a listener of its own, so a raise is already counted when a
        // later listener throws.
        tracking->OnFinished.AddListener([this] { ++finished; });
    }
    void DeclineConsent() {
        services::DeviceProfile profile;
        profile.consent.formRequired = true;
        profile.consent.choice = "decline";
        UseDevice(profile);
    }

    BrevaltConsentPrivacyManager* consent = nullptr;
    BrevaltTrackingManager* tracking = nullptr;
    // Runs frames until OnFinished has been raised once; the time it happened.
    double RunUntilFinished() {
        // The limit of 600 frames makes a chain that never finishes fail the expectation below
        // instead of hanging the test.
        for (int i = 0; i < 600 && finished == 0; ++i)
            Frames(1);
        EXPECT_EQ(finished, 1);
        return world.time().time;
    }

    int finished = 0;
};

TEST_F(TrackingManagerTest, WithConsentEveryServiceStartsInOrderThenOnFinished) {
    Build();
    RunSeconds(1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(tracking->initialized());

    // The services' first calls, in the order they happen.
    std::vector<std::string> firsts;
    // Replies and unrelated operations are filtered out. A listed operation is kept each time it
    // is called, so the comparison below fails on a repeated step as well as on a misplaced one.
    for (auto& e : calls.Events()) {
        if (e.direction != services::ServiceEvent::Direction::Call)
            continue;
        const std::string step = e.sdk + "." + e.op;
        if (step == "consent.update" || step == "analytics.initialize" ||
            step == "android.getAdvertisingIdInfo" || step == "mediation.init" ||
            step == "social.init" || step == "attribution.start")
            firsts.push_back(step);
    }
    EXPECT_EQ(firsts, (std::vector<std::string>{"consent.update", "analytics.initialize",
                                                "android.getAdvertisingIdInfo", "mediation.init",
                                                "social.init", "attribution.start"}));
    const auto init = calls.Calls("mediation", "init");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_TRUE(init[0].args["userId"].is_string());

    const std::vector<std::string> ordered{
        TM + "Start: Listening for Android consent",
        TM + "Start: Initializing Tracking for Android",
        TM + "HandleUserInteractedWithPrivacy: Privacy Accepted: True",
        TM + "InitializeTracking: Initializing Tracking...",
        TM + "InitializeAnalytics: Stat Lume initialized.",
        TM + "InitializeTracking: Advertising ID: 38400000-8cf0-11bd-b23e-10b96e40000d",
        TM + "InitializeTrackingSDKs: Initializing Tracking SDKs...",
        TM + "InitializeMediationSDK: Initializing Adverra SDK...",
        TM + "InitializeMediationSDK: Adverra SDK initialized successfully.",
        TM + "InitializeTrackingSDKs: Tracking SDKs initialized successfully.",
        TM + "InitializeSocialSDK: Initializing Frendia SDK...",
        TM + "InitializeSocialSDK: Frendia SDK initialized successfully.",
        "Frendia SDK initialized successfully.",
        TM + "InitializeAttributionSDK: Initializing Tractiv SDK...",
        TM + "InitializeAttributionSDK: Tractiv SDK initialized successfully.",
        "Tractiv SDK initialized successfully.",
        TM + "OnInitialized: SDKs initialized successfully.",
    };
    // The search resumes one line after each match, so other lines may lie between the expected
    // ones but the order is fixed. The unprefixed Frendia and Tractiv lines therefore need log
    // lines of their own: the prefixed ones just before them have already been passed.
    int at = 0;
    for (const auto& line : ordered) {
        const int next = LineIndex(line, at);
        ASSERT_GE(next, 0) << "missing or out of order: " << line;
        at = next + 1;
    }
}

TEST_F(TrackingManagerTest, DeclinedConsentStillStartsEverythingWithoutAUserId) {
    DeclineConsent();
    Build();
    RunSeconds(3);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(log.Contains(TM + "HandleUserInteractedWithPrivacy: Privacy Accepted: False"));
    EXPECT_EQ(calls.Calls("analytics", "initialize").size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             TM + "InitializeTracking: Consent not accepted or Advertising ID "
                                  "unavailable."));
    // The colon matters here: the warning above also mentions the advertising ID, but only the
    // line that reveals its value has a colon and a space after it.
    for (auto& line : log.Texts())
        EXPECT_EQ(line.find("Advertising ID: "), std::string::npos) << line;
    const auto init = calls.Calls("mediation", "init");
    ASSERT_EQ(init.size(), 1u);
    // Refusal shows as a null userId in an init call that is still made, where accepted consent
    // gives a string. No UserID preference may be left behind either.
    EXPECT_TRUE(init[0].args["userId"].is_null());
    EXPECT_FALSE(engine::PlatformPrefs::HasKey(u"UserID"));
    EXPECT_EQ(calls.Calls("social", "init").size(), 1u);
    EXPECT_EQ(calls.Calls("attribution", "start").size(), 1u);
}

TEST_F(TrackingManagerTest, WithoutAConsentManagerNothingStarts) {
    Build({.consentManager = false});
    // Thirty seconds is well past the one second in which a healthy chain finishes, so the silence
    // means that it never began, not that it is slow.
    RunSeconds(30);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, TM + "Start: Permora Privacy Manager is not assigned."));
    EXPECT_EQ(finished, 0);
    for (const char* sdk : {"analytics", "mediation", "social", "attribution", "android"})
        EXPECT_TRUE(calls.Calls(sdk).empty()) << sdk;
    EXPECT_EQ(calls.Calls("adquality", "init").size(), 1u) << "ad quality starts regardless";
}

TEST_F(TrackingManagerTest, AnUnsetMediationManagerIsSearchedForOnce) {
    // The mediation object still exists and only the reference is null, so the search succeeds:
    // the warning appears without the not-found error.
    Build({.wireMediation = false});
    RunSeconds(1);
    EXPECT_TRUE(log.Contains(
        LogLevel::Warning, TM + "Start: Adverra SDK not set. Attempting to find it in the scene."));
    EXPECT_FALSE(log.Contains(TM + "Start: Adverra SDK not found in the scene."));
    EXPECT_EQ(calls.Calls("mediation", "init").size(), 1u);
    EXPECT_EQ(finished, 1);
}

TEST_F(TrackingManagerTest, AFailingListenerRetriesAfterTwoSecondsAndFinishesAgain) {
    Build();
    bool fail = true;
    tracking->OnFinished.AddListener([&fail] {
        // std::exchange returns the old value and stores false, so this throws on the first raise
        // only and the retry can complete.
        if (std::exchange(fail, false))
            throw std::runtime_error("listener broke");
    });
    RunUntilFinished();
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, TM + "InitializeTrackingSDKs: SDK initialization failed: listener broke"));

    // The two runs straddle the two-second delay: nothing has happened by 1.9 s, and by 2.1 s the
    // retry has run.
    RunSeconds(1.9);
    EXPECT_EQ(finished, 1) << "the retry waits two seconds";
    RunSeconds(0.2);
    EXPECT_TRUE(
        log.Contains(TM + "RetryInitialization: Retrying SDK initialization... Attempt 1/10"));
    // The retry goes through the chain again, but a step that is already done only logs the fact,
    // which is why the service call counts below stay at one.
    EXPECT_TRUE(log.Contains(TM + "InitializeMediationSDK: Adverra SDK already initialized."));
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(calls.Calls("mediation", "init").size(), 1u) << "a done step never runs twice";
    EXPECT_EQ(calls.Calls("social", "init").size(), 1u);
    EXPECT_EQ(calls.Calls("attribution", "start").size(), 1u);
}

TEST_F(TrackingManagerTest, RetriesStopAfterTenAttemptsAndFinishAnyway) {
    // Without a mediation manager the mediation step fails on every attempt.
    Build({.mediationManager = false});
    // The first pass raises OnFinished even though mediation was skipped. It takes this one
    // exception from a listener to set the retries going.
    bool fail = true;
    tracking->OnFinished.AddListener([&fail] {
        if (std::exchange(fail, false))
            throw std::runtime_error("listener broke");
    });
    const double start = RunUntilFinished();
    EXPECT_TRUE(log.Contains(LogLevel::Error, TM + "Start: Adverra SDK not found in the scene."));
    double waited = 0;
    for (int attempt = 1; attempt <= 10; ++attempt) {
        // The wait before attempt n is 2^n seconds: 2, 4, 8 and so on up to 1024. The ten add up
        // to 2^11 - 2 = 2046.
        waited += std::pow(2.0, attempt);
        const std::string line = TM +
                                 "RetryInitialization: Retrying SDK initialization... Attempt " +
                                 std::to_string(attempt) + "/10";
        // The due time is counted from the start, not from the previous attempt, so frame rounding
        // does not build up. Attempt 2 is due at 2 + 4 = 6 s: the clock stands at about 2.1, this
        // runs 3.8 s to 5.9, and the next 0.2 s crosses the mark.
        RunSeconds(start + waited - world.time().time - 0.1);
        EXPECT_FALSE(log.Contains(line)) << "attempt " << attempt << " came early";
        RunSeconds(0.2);
        EXPECT_TRUE(log.Contains(line)) << "attempt " << attempt;
        // Attempts 1 to 9 fail at mediation and hold OnFinished back. The tenth raises it in spite
        // of the failure, so the game is not left waiting.
        EXPECT_EQ(finished, attempt < 10 ? 1 : 2) << "attempt " << attempt;
    }
    EXPECT_NEAR(waited, 2046, 1e-9);
    EXPECT_EQ(tracking->retries(), 10);
    // Eleven skips are the first pass plus ten retries.
    EXPECT_EQ(
        log.Count(TM + "InitializeMediationSDK: Adverra SDK not found. Initialization skipped."),
        11);
    // An eleventh wait would last 2^11 = 2048 s, so 3000 s would be enough to expose one. The
    // limit message is absent because no retry is started once the tenth has finished.
    RunSeconds(3000);
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(log.Contains(TM + "RetryInitialization: Maximum retry attempts reached. "
                                   "Initialization failed."));
}

TEST_F(TrackingManagerTest, ARetryAtTheLimitOnlyReportsIt) {
    Build();
    RunSeconds(1);
    // Clearing the log after the normal start lets the comparison below cover everything the retry
    // writes, so one extra line fails the test.
    log.Clear();
    calls.Clear();
    BrevaltTrackingManagerTestAccess::StartRetryAt(*tracking, 10);
    // Longer than the 2048 s that a further doubled wait would take, so a retry that was scheduled
    // after all would show up.
    RunSeconds(5000);
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{TM + "RetryInitialization: Maximum retry attempts reached. "
                                            "Initialization failed."});
    EXPECT_EQ(finished, 1);
}

TEST_F(TrackingManagerTest, ASecondConsentEventOnlyUpdatesTheFlag) {
    Build();
    RunSeconds(1);
    calls.Clear();
    // Raises the consent event by hand after the chain has finished. With the calls cleared just
    // before, a second start of a listed service would be visible.
    consent->OnUserInteracted.Invoke(false);
    RunSeconds(1);
    EXPECT_TRUE(log.Contains(TM + "HandleUserInteractedWithPrivacy: Privacy Accepted: False"));
    EXPECT_EQ(finished, 1);
    for (const char* sdk : {"analytics", "mediation", "social", "attribution", "android"})
        EXPECT_TRUE(calls.Calls(sdk).empty()) << sdk;
}

TEST_F(TrackingManagerTest, NoPlayServicesLogsTheFailureAndSkipsTheId) {
    services::DeviceProfile profile;
    // With no advertising ID in the profile the lookup fails and logs an error. The chain then
    // treats it like refused consent: it warns, goes on without the ID and still finishes.
    profile.advertisingId.reset();
    UseDevice(profile);
    Build();
    RunSeconds(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "[BrevaltSDK:Utils] GetAndroidAdID: Failed to retrieve Android "
                             "advertising ID: Play services missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             TM + "InitializeTracking: Consent not accepted or Advertising ID "
                                  "unavailable."));
    EXPECT_EQ(finished, 1);
}

}  // namespace
