/*
 * Provides the fixture shared by the ad tests: a simulated device, a world with the ad components
 * wired together, and helpers that advance frames and read back what was logged and called. Build
 * makes and wires the components, and Loaded goes further by making the ad objects and entering
 * the game scene; both hand back an AdStack through which the test acts. World, log and call
 * record all live in the member run. A special device must be installed before Build, and settings
 * needed at wake-up belong in the adjust callback.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "sdk/EventsTestSupport.h"
#include "sdk/ads/AdBracketManager.h"
#include "sdk/ads/AdImpressionIntervalsManager.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/attribution/LtvCollector.h"
#include "sdk/events/BrevaltSDKEventsManager.h"
#include "sdk/internet/InternetManager.h"
#include "sdk/mediation/AdUnitManager.h"
#include "sdk/mediation/BannerAdManager.h"
#include "sdk/mediation/BrevaltSDKMediationManager.h"
#include "sdk/mediation/InterstitialAdManager.h"
#include "sdk/mediation/RewardedAdManager.h"
#include "services/mediation/SimulatedMediationAds.h"

namespace adstest {

// The long-lived ad components of the loading scene, as the game wires them.
struct AdStack {
    // These are plain pointers to components in the fixture's world, so copies of the struct refer
    // to the same components.
    Brevalt::SDK::LtvCollector* ltv = nullptr;
    BrevaltSDK::Ads::AdsManager* ads = nullptr;
    BrevaltSDK::Ads::AdBracketManager* brackets = nullptr;
    Brevalt::SDK::AdUnitManager* units = nullptr;
    Brevalt::SDK::InterstitialAdManager* interstitial = nullptr;
    Brevalt::SDK::RewardedAdManager* rewarded = nullptr;
    Brevalt::SDK::BannerAdManager* banner = nullptr;
    // Stays null unless Build is called with withWatchdog set.
    Brevalt::SDK::InternetManager* watchdog = nullptr;
};

inline std::shared_ptr<BrevaltSDK::Ads::AdParameter> Parameter(int interval, bool autoShow = true) {
    return std::make_shared<BrevaltSDK::Ads::AdParameter>(
        BrevaltSDK::Ads::AdParameter{interval, autoShow, false});
}

// The default parameter is evaluated anew for each call, so two brackets built without one don't
// share an AdParameter, and changing one leaves the other alone.
inline std::shared_ptr<BrevaltSDK::Ads::AdBracket> Bracket(
    int startingLevel, int requiredRewarded,
    std::shared_ptr<BrevaltSDK::Ads::AdParameter> parameter = Parameter(70)) {
    return std::make_shared<BrevaltSDK::Ads::AdBracket>(
        BrevaltSDK::Ads::AdBracket{startingLevel, requiredRewarded, std::move(parameter)});
}

// A fresh installation on an Android phone (the default simulated device, or the one given
// before Build), in the loading scene of a two-scene world. Build wires the stack, lets the
// test adjust it before anything wakes, and runs one frame so that everything has started.
class AdsTest : public ::testing::Test {
  protected:
    static constexpr double FRAME = 1.0 / 60;

    AdsTest() { engine::Application::SetPlatform(engine::RuntimePlatform::Android); }
    // The platform is static state that outlives the fixture. Without this reset, a test that
    // switches platform would pass its choice on to whatever runs next.
    ~AdsTest() override { engine::Application::SetPlatform(engine::RuntimePlatform::Android); }

    // Call before anything touches a service.
    static void UseDevice(services::DeviceProfile profile) {
        services::SimulatedDevice::Install(
            std::make_shared<services::SimulatedDevice>(std::move(profile)));
    }
    static services::SimulatedDevice& Device() { return services::SimulatedDevice::Current(); }

    // Ad objects that answer at once and never end a show on their own.
    static services::DeviceProfile DrivenProfile() {
        services::DeviceProfile profile;
        for (auto& [format, ad] : profile.ads) {
            ad.loadDelay = 0;
            ad.showLength = 3600;
        }
        return profile;
    }

    AdStack Build(const std::function<void(AdStack&)>& adjust = {}, bool withWatchdog = false) {
        using namespace Brevalt::SDK;
        using namespace BrevaltSDK::Ads;
        AdStack s;
        {
            // Components added while this scope is open don't wake until it closes. The cross
            // references and the adjust callback therefore have to stay inside the block, and the
            // first frame has to come after it.
            engine::World::BuildScope scope(run.world);
            auto* events = run.world.CreateObject("BrevaltSDKEventsManager");
            // The right side of an assignment is evaluated first, so the attribution component is
            // added to the object before the manager that refers to it.
            events->AddComponent<BrevaltSDKEventsManager>()->attributionEvents =
                events->AddComponent<BrevaltAttributionEvents>();
            auto* ltv = run.world.CreateObject("LtvCollector");
            s.ltv = ltv->AddComponent<LtvCollector>();
            s.ltv->adImpressionIntervalsManager = ltv->AddComponent<AdImpressionIntervalsManager>();
            if (withWatchdog)
                s.watchdog =
                    run.world.CreateObject("InternetManager")->AddComponent<InternetManager>();

            auto* adsObject = run.world.CreateObject("AdsManager");
            s.ads = adsObject->AddComponent<AdsManager>();
            s.brackets = adsObject->AddComponent<AdBracketManager>();
            s.ads->adBracketManager = s.brackets;
            // A bracket from level 0 with no rewarded ads required, using the default interval of
            // 70.
            s.brackets->defaultAdBracket = Bracket(0, 0);
            s.brackets->ltvCollector = s.ltv;

            auto* unitsObject = run.world.CreateObject("AdUnitManager");
            s.units = unitsObject->AddComponent<AdUnitManager>();
            auto child = [&](const char* name) {
                // Passing the parent transform places the three format managers beneath the ad
                // unit manager's object.
                return run.world.CreateObject(name, unitsObject->transform());
            };
            s.interstitial = child("InterstitialAdManager")->AddComponent<InterstitialAdManager>();
            s.rewarded = child("RewardedAdManager")->AddComponent<RewardedAdManager>();
            s.banner = child("BannerAdManager")->AddComponent<BannerAdManager>();
            s.units->interstitialAdManager = s.interstitial;
            s.units->rewardedAdManager = s.rewarded;
            s.units->bannerAdManager = s.banner;
            // The ids spell out where they come from, so a failed comparison can be read directly:
            // int-a1 is the interstitial list for Android, entry 1, and ban-i0 is the banner list
            // for iOS, entry 0.
            s.units->interstitialAdUnitIdAndroid = {"int-a0", "int-a1"};
            s.units->interstitialAdUnitIdIos = {"int-i0", "int-i1"};
            s.units->rewardedAdUnitIdAndroid = {"rew-a0", "rew-a1"};
            s.units->rewardedAdUnitIdIos = {"rew-i0", "rew-i1"};
            s.units->bannerAdUnitIdAndroid = {"ban-a0", "ban-a1"};
            s.units->bannerAdUnitIdIos = {"ban-i0", "ban-i1"};
            // Calling an empty std::function throws, and the default argument is empty.
            if (adjust)
                adjust(s);
        }
        Frames(1);
        return s;
    }

    void Frames(int count) { run.Frames(count, FRAME); }
    // Adding 0.5 before the cast rounds to the nearest frame, so a quotient just under 60 for one
    // second still gives 60 frames and not 59.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / FRAME + 0.5)); }

    // The ad stack with its objects made, loaded, and the game scene (1) in place.
    AdStack Loaded(const std::function<void(AdStack&)>& adjust = {}) {
        // This replaces a device installed earlier. A test that needs its own device settings
        // before the ads load has to call UseDevice and Build itself.
        UseDevice(DrivenProfile());
        AdStack s = Build(adjust);
        s.units->InitializeAds();
        run.SwitchToScene(1);
        Frames(2);
        return s;
    }

    // Acts on the current simulated mediation, which must exist by then because the result of
    // Current() is dereferenced directly.
    static std::optional<std::string> Drive(services::AdFormat format, services::AdDrive action) {
        return services::SimulatedMediationAds::Current()->DriveShownAd(format, action);
    }

    // The log lines from one class, with its prefix taken off, in order.
    std::vector<std::string> LinesOf(const std::string& className) const {
        const std::string prefix = "[BrevaltSDK:" + className + "] ";
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test that doesn't scan the rest of the line.
        for (auto& text : run.log.Texts())
            if (text.rfind(prefix, 0) == 0)
                out.push_back(text.substr(prefix.size()));
        return out;
    }

    // Puts calls and callbacks into one ordered list, with callbacks marked by a tilde: hiding a
    // banner reads hide:banner, and its display callback reads ~displayed:banner. An event without
    // a format argument ends in a bare colon.
    std::vector<std::string> MediationOps() const {
        std::vector<std::string> ops;
        for (auto& e : run.calls.Events())
            if (e.sdk == "mediation")
                ops.push_back(
                    std::string(e.direction == services::ServiceEvent::Direction::Call ? "" : "~") +
                    e.op + ":" + e.args.value("format", ""));
        return ops;
    }

    eventstest::EventsWorld run;
};

}  // namespace adstest
