/*
 * Checks the ad unit ids of the product configuration and builds the scene's ad objects from them
 * and from the scene's pacing settings. CheckAdUnitIds only validates, so mistakes can be reported
 * without a world; BuildAds reads the same ids again and hands them to the managers. One object
 * carries the pacing and bracket managers, and a second one carries the unit manager, with the
 * three format managers as its children. The order of creation matters, and the link to the
 * mediation manager is made on the first load only.
 */
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/AdPacingConfig.h"
#include "app/scenes/SceneParts.h"
#include "sdk/ads/AdBracketManager.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/attribution/LtvCollector.h"
#include "sdk/mediation/AdUnitManager.h"
#include "sdk/mediation/BannerAdManager.h"
#include "sdk/mediation/BrevaltSDKMediationManager.h"
#include "sdk/mediation/InterstitialAdManager.h"
#include "sdk/mediation/RewardedAdManager.h"

namespace app {

namespace {

constexpr const char* AD_UNITS = "adUnits";

// One format's ad unit ids per platform, from the account configuration. Both lists must be
// there; an empty list is allowed and skips the format.
struct AdUnitIds {
    std::vector<std::string> android;
    std::vector<std::string> ios;
};

// Fails on a missing list or on an entry that is not a text, naming the position, such as
// "adUnits.banner.ios[0]". The order of the ids is kept.
std::vector<std::string> ReadIdList(const ConfigFile& product, const std::string& path) {
    std::vector<std::string> ids;
    const auto& list = product.RequireArray(path);
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string())
            product.Fail(path + "[" + std::to_string(i) + "]", "must be a text");
        ids.push_back(list[i].get<std::string>());
    }
    return ids;
}

AdUnitIds ReadAdUnitIds(const ConfigFile& product, const std::string& format) {
    const std::string path = std::string(AD_UNITS) + "." + format;
    // Called for its check alone: a missing format is then reported as "adUnits.banner" and not as
    // one of the lists inside it.
    product.RequireObject(path);
    // Both platforms are read whatever the game runs on, so a mistake in the ids for one shows up
    // on the other too.
    return {ReadIdList(product, path + ".android"), ReadIdList(product, path + ".ios")};
}

template <class T>
T* AddChild(engine::World& world, engine::GameObject* parent, const char* name) {
    return world.CreateObject(name, parent->transform())->AddComponent<T>();
}

}  // namespace

void CheckAdUnitIds(const ConfigFile& product) {
    product.OnlyFields(AD_UNITS, {"interstitial", "rewarded", "banner"});
    for (const char* format : {"interstitial", "rewarded", "banner"}) {
        product.OnlyFields(std::string(AD_UNITS) + "." + format, {"android", "ios"});
        // The result is dropped on purpose; what counts is that a malformed list fails here.
        ReadAdUnitIds(product, format);
    }
}

void BuildAds(engine::World& world, const SceneContext& context) {
    using namespace Brevalt::SDK;
    using namespace BrevaltSDK::Ads;
    // All configuration is read before the first object is created, so a malformed field fails
    // without leaving half of the ad objects in the world.
    const AdPacingConfig pacing = AdPacingConfig::Read(context.scene);
    const AdUnitIds interstitialIds = ReadAdUnitIds(context.product, "interstitial");
    const AdUnitIds rewardedIds = ReadAdUnitIds(context.product, "rewarded");
    const AdUnitIds bannerIds = ReadAdUnitIds(context.product, "banner");
    // On a second load of this scene the new managers destroy themselves at once.
    const bool first = !AdsManager::Instance && !AdUnitManager::Instance;

    // Created before the interstitial manager, so that it starts and hears every bracket
    // selection first: the countdown then restarts with the new bracket's interval.
    auto* adsObject = world.CreateObject("AdsManager");
    auto* ads = adsObject->AddComponent<AdsManager>();
    auto* brackets = adsObject->AddComponent<AdBracketManager>();
    ads->FIRST_AD_SCENE = pacing.firstAdScene;
    ads->FIRST_INT_SCENE = pacing.firstIntScene;
    ads->PRE_INTERSTITIAL_TIMER = pacing.preInterstitialTimer;
    ads->ADS_DISABLED = pacing.adsDisabled;
    ads->adBracketManager = brackets;
    // The bracket records are held by shared pointers, so they live on after the local pacing
    // object is gone, and brackets using one named parameter record still share it.
    brackets->defaultAdBracket = pacing.defaultAdBracket;
    brackets->adBrackets = pacing.adBrackets;
    // The collector is looked up and not created, so it has to be in the world already to be
    // found.
    brackets->ltvCollector = world.FindFirstObjectByType<LtvCollector>(true);

    auto* unitsObject = world.CreateObject("AdUnitManager");
    auto* units = unitsObject->AddComponent<AdUnitManager>();
    auto* interstitial =
        AddChild<InterstitialAdManager>(world, unitsObject, "InterstitialAdManager");
    interstitial->sendAdEvents = pacing.interstitialEvents;
    interstitial->resetInterstitialTimerOnSceneLoad = pacing.resetOnSceneLoad;
    interstitial->autoShowInterstitialReason = pacing.autoShowReason;
    auto* rewarded = AddChild<RewardedAdManager>(world, unitsObject, "RewardedAdManager");
    rewarded->sendAdEvents = pacing.rewardedEvents;
    auto* banner = AddChild<BannerAdManager>(world, unitsObject, "BannerAdManager");
    banner->defaultBannerSize = pacing.defaultBannerSize;
    banner->bannerSizeWidth = pacing.bannerWidth;
    banner->bannerSizeHeight = pacing.bannerHeight;

    // The unit manager gets the ids of both platforms; this function makes no choice between them.
    units->interstitialAdManager = interstitial;
    units->interstitialAdUnitIdAndroid = interstitialIds.android;
    units->interstitialAdUnitIdIos = interstitialIds.ios;
    units->rewardedAdManager = rewarded;
    units->rewardedAdUnitIdAndroid = rewardedIds.android;
    units->rewardedAdUnitIdIos = rewardedIds.ios;
    units->bannerAdManager = banner;
    units->bannerAdUnitIdAndroid = bannerIds.android;
    units->bannerAdUnitIdIos = bannerIds.ios;

    // The flag was taken before the managers were created, when Instance could only mean those of
    // an earlier load. On a repeated load the mediation manager must keep the managers it has,
    // because the new ones are on their way out.
    if (!first)
        return;
    // A scene without a mediation manager is accepted and simply skips this link.
    if (auto* mediation = world.FindFirstObjectByType<BrevaltSDKMediationManager>(true)) {
        mediation->InterstitialManager = interstitial;
        mediation->RewardedManager = rewarded;
        mediation->BannerManager = banner;
    }
}

}  // namespace app
