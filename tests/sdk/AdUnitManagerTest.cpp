/*
 * Checks how an ad unit id is picked for each format from a stored launch counter, the platform
 * and the configured lists, and what follows when making an ad object fails. Most tests build the
 * ad stack with the fixture, call InitializeAds, and compare the recorded mediation calls, the log
 * and the counter under the key adUnitId with what that launch should give. Created() empties the
 * call record as it reads it, so consecutive checks see just the objects made in between.
 */
#include "sdk/AdsTestSupport.h"

using Brevalt::SDK::AdUnitManager;
using engine::LogLevel;
using vaultkeep::Vaultkeep;

namespace {

class AdUnitManagerTest : public adstest::AdsTest {
  protected:
    // The ad unit ids of the objects made since the last call, by format.
    std::map<std::string, std::string> Created() {
        // The map is keyed by format, so a second create of one format would overwrite the first.
        // A size of 3 means three different formats, not three calls.
        std::map<std::string, std::string> ids;
        for (auto& e : run.calls.Calls("mediation", "create"))
            ids[e.args["format"]] = e.args["adUnitId"];
        // This drops the whole call record, not just the creates. Read other recorded calls before
        // calling Created().
        run.calls.Clear();
        return ids;
    }
    // Counts exact matches at warning level; the comparison adds 1 or 0 per line. Tests can so
    // tell a warning given once from one that is repeated.
    int Warnings(const std::string& text) {
        int n = 0;
        for (auto& line : run.log.Lines())
            n += line.level == LogLevel::Warning &&
                 line.text == "[BrevaltSDK:AdUnitManager] " + text;
        return n;
    }
};

TEST_F(AdUnitManagerTest, AFreshInstallationMakesTheThreeObjectsFromEntryZero) {
    auto s = Build();
    s.units->InitializeAds();
    EXPECT_EQ(Created(),
              (std::map<std::string, std::string>{
                  {"interstitial", "int-a0"}, {"rewarded", "rew-a0"}, {"banner", "ban-a0"}}));
    EXPECT_NE(s.units->GetCurrentInterstitialAd(), nullptr);
    EXPECT_NE(s.units->GetCurrentRewardedAd(), nullptr);
    EXPECT_NE(s.units->GetCurrentBannerAd(), nullptr);
    // A first launch stores 0 without stepping it. The default of -1 tells a key that was not
    // written from a stored 0.
    EXPECT_EQ(Vaultkeep::GetInt("adUnitId", -1), 0);
    for (const char* type : {"interstitial", "rewarded", "banner"})
        EXPECT_EQ(Warnings(std::string("TryInitializeAd: Invalid adUnitId: 0. Using default ad "
                                       "unit ID 0 for ") +
                           type + "."),
                  1)
            << type;
    // The counter is read before a format is tried, and the success line comes after all of them,
    // so these two messages frame the log of a good run.
    const auto lines = LinesOf("AdUnitManager");
    EXPECT_EQ(lines.front(),
              "GetAdUnitId: Ad unit ID not found in PlatformPrefs. Initializing to 0.");
    EXPECT_EQ(lines.back(), "InitializeAds: Ads initialized");
}

TEST_F(AdUnitManagerTest, TheLaunchCounterStepsThroughTheListsWithoutWrappingAround) {
    // Interstitial lists of three entries; rewarded: two for Android, one for iOS, so only
    // entry 0 is ever valid; banner: none at all.
    auto s = Build([](adstest::AdStack& s) {
        // The counter must fit both platform lists. Counter 1 fits the two rewarded Android
        // entries left from Build but not the single iOS entry, so rewarded falls back to entry 0
        // even on Android.
        s.units->interstitialAdUnitIdAndroid = {"int-a0", "int-a1", "int-a2"};
        s.units->interstitialAdUnitIdIos = {"int-i0", "int-i1", "int-i2"};
        s.units->rewardedAdUnitIdIos = {"rew-i0"};
        s.units->bannerAdUnitIdAndroid.clear();
        s.units->bannerAdUnitIdIos.clear();
    });
    struct Launch {
        int counterRead;
        const char* interstitial;
        bool interstitialWarned;
    };
    // Counter 0 is read twice because the first launch stores it and the second is the first to
    // step it. It draws the warning although it yields entry 0. Counters 1 and 2 pick their own
    // entries, while 3 and 4 lie past the end and fall back to entry 0; wrapping around would have
    // given int-a1 for 4.
    const Launch launches[] = {
        {0, "int-a0", true},  {0, "int-a0", true}, {1, "int-a1", false},
        {2, "int-a2", false}, {3, "int-a0", true}, {4, "int-a0", true},
    };
    for (size_t i = 0; i < std::size(launches); ++i) {
        const auto& launch = launches[i];
        // The warnings are counted per launch, so lines from the previous round must go first.
        run.log.Clear();
        s.units->InitializeAds();
        const auto made = Created();
        EXPECT_EQ(made.at("interstitial"), launch.interstitial) << "launch " << i + 1;
        EXPECT_EQ(made.at("rewarded"), "rew-a0") << "launch " << i + 1;
        EXPECT_EQ(made.count("banner"), 0u);
        const std::string invalid =
            "TryInitializeAd: Invalid adUnitId: " + std::to_string(launch.counterRead) +
            ". Using default ad unit ID 0 for ";
        EXPECT_EQ(Warnings(invalid + "interstitial."), launch.interstitialWarned ? 1 : 0)
            << "launch " << i + 1;
        EXPECT_EQ(Warnings(invalid + "rewarded."), 1) << "launch " << i + 1;
        EXPECT_EQ(Warnings("TryInitializeAd: No banner ad unit IDs provided. Skipping banner ad "
                           "initialization."),
                  1);
        EXPECT_TRUE(run.log.Contains("[BrevaltSDK:AdUnitManager] InitializeAds: Ads initialized"));
        // The first launch leaves 0, and later ones leave one more than they read: the fourth
        // reads 2 and stores 3.
        EXPECT_EQ(Vaultkeep::GetInt("adUnitId", -1), i == 0 ? 0 : launch.counterRead + 1);
    }
    EXPECT_EQ(s.units->GetCurrentBannerAd(), nullptr);
}

TEST_F(AdUnitManagerTest, ThePlatformChoosesTheId) {
    struct Case {
        engine::RuntimePlatform platform;
        std::string androidId, iosId;
        const char* expected;  // null: no object
    };
    // An empty id for the running platform yields no object, with no fallback to the other
    // platform's id. A platform that is neither Android nor iOS gets none even when both ids are
    // set.
    const Case cases[] = {
        {engine::RuntimePlatform::Android, "a", "i", "a"},
        {engine::RuntimePlatform::IPhonePlayer, "a", "i", "i"},
        {engine::RuntimePlatform::Android, "", "i", nullptr},
        {engine::RuntimePlatform::LinuxPlayer, "a", "i", nullptr},
    };
    auto s = Build();
    for (const auto& c : cases) {
        engine::Application::SetPlatform(c.platform);
        // With one entry per list the pick stays at entry 0 however far the counter has stepped
        // over the four rounds, so the platform alone decides.
        s.units->interstitialAdUnitIdAndroid = {c.androidId};
        s.units->interstitialAdUnitIdIos = {c.iosId};
        // All cases share one stack, so the object of an earlier case is still current here. A
        // round that makes nothing has to leave it in place.
        const auto before = s.units->GetCurrentInterstitialAd();
        s.units->InitializeAds();
        const auto made = Created();
        if (c.expected) {
            EXPECT_EQ(made.at("interstitial"), c.expected);
            EXPECT_NE(s.units->GetCurrentInterstitialAd(), before) << "replaced";
        } else {
            EXPECT_EQ(made.count("interstitial"), 0u) << c.androidId << "/" << c.iosId;
            EXPECT_EQ(s.units->GetCurrentInterstitialAd(), before) << "kept";
        }
    }
}

TEST_F(AdUnitManagerTest, AFailureOfflineIsRetriedOnceAtTheNextReconnection) {
    // The retry is driven by the watchdog's event, and Build adds a watchdog only on request.
    auto s = Build({}, true);
    Device().SetNetworkReachable(false);
    s.units->InitializeAds();
    EXPECT_TRUE(run.log.Contains(LogLevel::Error,
                                 "[BrevaltSDK:AdUnitManager] InitializeAds: Ads initialization "
                                 "failed: cannot create the interstitial ad object without an "
                                 "internet connection"));
    EXPECT_TRUE(run.log.Contains(
        "[BrevaltSDK:AdUnitManager] InitializeAds: Waiting for internet connection to initialize "
        "ads..."));
    EXPECT_EQ(s.units->GetCurrentInterstitialAd(), nullptr);
    // The failed interstitial create is itself recorded, hence one entry and not none.
    EXPECT_EQ(Created().size(), 1u) << "the formats after the failure are skipped";

    // News of a lost connection must neither start the retry nor use it up.
    s.watchdog->OnConnectionStatusChanged.Invoke(false);
    EXPECT_TRUE(Created().empty());
    EXPECT_TRUE(s.units->RetryPending());

    // The device state and the event are separate here. The device has to be reachable before the
    // event is raised, or the retry would fail like the first attempt.
    Device().SetNetworkReachable(true);
    s.watchdog->OnConnectionStatusChanged.Invoke(true);
    EXPECT_EQ(Created().size(), 3u);
    EXPECT_TRUE(run.log.Contains(
        "[BrevaltSDK:AdUnitManager] RetryAdsInitialization: Internet connection established. "
        "Retrying ads initialization..."));
    // The failed attempt had already stored 0, so the retry reads 0 and steps it to 1.
    EXPECT_EQ(Vaultkeep::GetInt("adUnitId", -1), 1) << "the retry reads the counter again";
    EXPECT_FALSE(s.units->RetryPending());
    s.watchdog->OnConnectionStatusChanged.Invoke(true);
    EXPECT_TRUE(Created().empty()) << "one retry per failure";
}

TEST_F(AdUnitManagerTest, AFailureOnlineIsNotRetried) {
    // Formats are tried in the order interstitial, rewarded, banner, so breaking the middle one
    // shows both what survives a failure and what is skipped. The watchdog is present so that a
    // missing retry can't be put down to its absence.
    auto s = Build([](adstest::AdStack& s) { s.units->rewardedAdManager = nullptr; }, true);
    s.units->InitializeAds();
    EXPECT_TRUE(run.log.Contains(LogLevel::Error,
                                 "[BrevaltSDK:AdUnitManager] InitializeAds: Ads initialization "
                                 "failed: rewardedAdManager is not set"));
    EXPECT_NE(s.units->GetCurrentInterstitialAd(), nullptr) << "made before the failure";
    EXPECT_EQ(s.units->GetCurrentBannerAd(), nullptr) << "skipped after it";
    EXPECT_FALSE(s.units->RetryPending());
    EXPECT_FALSE(run.log.Contains(
        "[BrevaltSDK:AdUnitManager] InitializeAds: Waiting for internet connection to initialize "
        "ads..."));
}

TEST_F(AdUnitManagerTest, TheBannerSwitchNeedsABanner) {
    auto s = Build();
    s.units->ToggleBanner(false);
    EXPECT_TRUE(run.log.Contains(LogLevel::Warning,
                                 "[BrevaltSDK:AdUnitManager] ToggleBanner: Banner ads not "
                                 "initialized. Banner ads will not be toggled."));
    s.units->InitializeAds();
    // Drops the creation calls, leaving just the operations caused by the two toggles.
    run.calls.Clear();
    s.units->ToggleBanner(false);
    s.units->ToggleBanner(true);
    std::vector<std::string> ops;
    for (auto& e : run.calls.Calls("mediation"))
        ops.push_back(e.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"hide", "show"}));
}

TEST_F(AdUnitManagerTest, ASuccessfulMediationStartSetsUpTheAdUnits) {
    Build();
    Brevalt::SDK::BrevaltSDKMediationManager* mediation = nullptr;
    {
        // The key is set while the scope is open, so it is in place before the component wakes.
        engine::World::BuildScope scope(run.world);
        mediation = run.world.CreateObject("Mediation")
                        ->AddComponent<Brevalt::SDK::BrevaltSDKMediationManager>();
        mediation->androidAppKey = "key";
    }
    // InitializeAds is not called in this test, so the three objects show that a successful
    // mediation start reaches the ad unit manager. The second of frames gives the simulated start
    // time to finish.
    mediation->Initialize(true);
    Seconds(1);
    EXPECT_EQ(Created().size(), 3u);
}

}  // namespace
