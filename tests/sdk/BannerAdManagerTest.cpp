/*
 * Follows the banner through the ad stack: how it is created, when it appears, how it reacts to
 * the ads switch and what happens when a load fails. Tests start from Loaded when ads should
 * simply be ready, or install a device and call Build themselves when the ad objects must be made
 * under other conditions. They judge the result by the recorded mediation calls, the log and the
 * simulated control behind the current banner.
 */
#include "sdk/AdsTestSupport.h"

namespace {

class BannerAdManagerTest : public adstest::AdsTest {
  protected:
    // A banner for which the simulation has no control counts as not on screen, so callers needn't
    // check for one first.
    bool BannerOnScreen(const adstest::AdStack& s) const {
        auto* control =
            services::SimulatedMediationAds::Control(s.units->GetCurrentBannerAd().get());
        return control && control->ready();
    }
};

TEST_F(BannerAdManagerTest, TheBannerIsMadeAtTheBottomCentreAndShowsOnceLoaded) {
    auto s = Loaded();
    const auto created = run.calls.Calls("mediation", "create");
    // Formats are created in the order interstitial, rewarded, banner, which makes index 2 the
    // banner. The assertion stops the test before a shorter list is indexed.
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[2].args["format"], "banner");
    EXPECT_EQ(created[2].args["position"], "BottomCenter");
    EXPECT_EQ(created[2].args["size"]["standard"], true);
    EXPECT_EQ(created[2].args["placement"], nullptr);
    EXPECT_EQ(created[2].args["displayOnLoad"], true);
    EXPECT_EQ(created[2].args["respectSafeArea"], false);
    EXPECT_TRUE(BannerOnScreen(s));

    const auto lines = LinesOf("BannerAdManager");
    // Takes just the first six lines, since more may follow once the banner is displayed.
    const std::vector<std::string> creation(lines.begin(), lines.begin() + 6);
    EXPECT_EQ(creation, (std::vector<std::string>{
                            "InitializeBanner: Initializing banner ads",
                            "InitializeBanner: Banner ads initialized with default size",
                            "HandleBannerEvents: Handling banner events",
                            "InitializeBanner: Loading banner ads",
                            "LoadBanner: Loading banner ads",
                            // One line, split to fit.
                            // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                            "BannerOnAdLoadedEvent: Banner Ad Loaded: adUnitId: ban-a0, adFormat: "
                            "banner, adNetwork: SimNetwork, revenue: 0.001",
                        }));
}

TEST_F(BannerAdManagerTest, ACustomSizeIsPassedAndLogged) {
    // Loaded creates the ad objects before it returns, so the size has to be set in the callback
    // to reach the create call.
    Loaded([](adstest::AdStack& s) {
        s.banner->defaultBannerSize = false;
        s.banner->bannerSizeWidth = 728;
        s.banner->bannerSizeHeight = 90;
    });
    const auto created = run.calls.Calls("mediation", "create");
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[2].args["size"],
              (nlohmann::json{{"standard", false}, {"width", 728}, {"height", 90}}));
    EXPECT_TRUE(run.log.Contains(
        "[BrevaltSDK:BannerAdManager] InitializeBanner: Banner ads initialized with custom size"));
}

TEST_F(BannerAdManagerTest, TheBannerFollowsTheAdsSwitch) {
    auto s = Loaded();
    run.calls.Clear();
    s.ads->ToggleAds(false);
    EXPECT_FALSE(BannerOnScreen(s));
    s.ads->ToggleAds(true);
    Frames(1);
    EXPECT_TRUE(BannerOnScreen(s));
    // There is no load between hide and show: the banner already loaded comes back. The last entry
    // ends in a bare colon because that callback carries no format.
    EXPECT_EQ(MediationOps(),
              (std::vector<std::string>{"hide:banner", "show:banner", "~displayed:banner",
                                        "~impressionDataReady:"}));
}

TEST_F(BannerAdManagerTest, WithAdsOffAtCreationTheBannerIsNeverLoaded) {
    UseDevice(DrivenProfile());
    // The switch is set before the components wake, so it is already off when the banner is
    // created.
    auto s = Build([](adstest::AdStack& s) { s.ads->ADS_DISABLED = true; });
    s.units->InitializeAds();
    Frames(2);
    EXPECT_TRUE(
        run.log.Contains("[BrevaltSDK:BannerAdManager] InitializeBanner: ads disabled, banner ads "
                         "will not be loaded"));
    // The other formats may still load, so the check is on the format of each load and not on
    // their number.
    for (auto& load : run.calls.Calls("mediation", "load"))
        EXPECT_NE(load.args["format"], "banner");
    // Switching ads on asks the banner to show, without a load.
    s.ads->ToggleAds(true);
    Frames(2);
    EXPECT_FALSE(BannerOnScreen(s));
    // The show request does reach the mediation, but with nothing loaded the banner stays off
    // screen.
    EXPECT_EQ(run.calls.Calls("mediation", "show").size(), 1u);
}

TEST_F(BannerAdManagerTest, AFailedLoadIsRetriedAtOnce) {
    UseDevice(DrivenProfile());
    // This has to follow UseDevice, which swaps in a new device and would discard a setting made
    // on the old one. It also has to come before InitializeAds, which starts the first load.
    Device().SetAdsFill(false);
    auto s = Build();
    s.units->InitializeAds();
    Frames(3);
    const auto lines = LinesOf("BannerAdManager");
    const auto failed = std::find(lines.begin(), lines.end(),
                                  "BannerOnAdLoadFailedEvent: Banner Ad Load Failed: No fill");
    ASSERT_NE(failed, lines.end());
    // The search found the first failure, and the line right after it is already the next load, so
    // nothing else is logged between failure and retry.
    EXPECT_EQ(*(failed + 1), "LoadBanner: Loading banner ads");
    EXPECT_FALSE(BannerOnScreen(s));
}

}  // namespace
