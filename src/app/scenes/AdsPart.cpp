#include <map>
#include <memory>
#include <string>
#include <vector>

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

using BrevaltSDK::Ads::AdBracket;
using BrevaltSDK::Ads::AdParameter;

// Typed reads of one JSON object of a configuration file; errors name the whole path.
class Section {
  public:
    Section(const ConfigFile& file, const nlohmann::json& node, std::string path)
        : file(file), node(node), path(std::move(path)) {
        if (!node.is_object())
            file.Fail(this->path, "must be an object");
    }

    std::string Path(const std::string& key) const { return path + "." + key; }
    bool Has(const std::string& key) const { return node.contains(key) && !node[key].is_null(); }
    const nlohmann::json& Get(const std::string& key) const { return node[key]; }
    int32_t Int(const std::string& key, int32_t def, int32_t min) const {
        if (!Has(key))
            return def;
        const auto& value = node[key];
        if (!value.is_number_integer())
            file.Fail(Path(key), "must be a whole number");
        const auto v = value.get<int64_t>();
        if (v < min || v > INT32_MAX)
            file.Fail(Path(key), "must be a whole number from " + std::to_string(min));
        return static_cast<int32_t>(v);
    }
    bool Flag(const std::string& key, bool def) const {
        if (!Has(key))
            return def;
        if (!node[key].is_boolean())
            file.Fail(Path(key), "must be true or false");
        return node[key].get<bool>();
    }
    std::string String(const std::string& key, const std::string& def) const {
        if (!Has(key))
            return def;
        if (!node[key].is_string())
            file.Fail(Path(key), "must be a text");
        return node[key].get<std::string>();
    }
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
        file.Fail(Path(key), what);
    }

  private:
    const ConfigFile& file;
    const nlohmann::json& node;
    std::string path;
};

constexpr const char* ADS = "ads";
constexpr const char* AD_UNITS = "adUnits";

std::shared_ptr<AdParameter> ReadParameter(const Section& record) {
    auto parameter = std::make_shared<AdParameter>();
    parameter->INTERSTITIAL_INTERVAL =
        record.Int("INTERSTITIAL_INTERVAL", parameter->INTERSTITIAL_INTERVAL, 0);
    parameter->AUTO_SHOW_INTERSTITIAL =
        record.Flag("AUTO_SHOW_INTERSTITIAL", parameter->AUTO_SHOW_INTERSTITIAL);
    parameter->LEVEL_INTERSTITIAL =
        record.Flag("LEVEL_INTERSTITIAL", parameter->LEVEL_INTERSTITIAL);
    return parameter;
}

// The scene's ad pacing content. Parameter records may be named in "adParameters" and
// referred to by name from several brackets, which then share the very same record.
class AdPacingContent {
  public:
    explicit AdPacingContent(const ConfigFile& scene) {
        static const nlohmann::json empty = nlohmann::json::object();
        const Section ads(scene, scene.Has(ADS) ? scene.Require(ADS) : empty, ADS);
        firstAdScene = ads.Int("FIRST_AD_SCENE", firstAdScene, 0);
        firstIntScene = ads.Int("FIRST_INT_SCENE", firstIntScene, 0);
        preInterstitialTimer = ads.Int("PRE_INTERSTITIAL_TIMER", preInterstitialTimer, 0);
        adsDisabled = ads.Flag("ADS_DISABLED", adsDisabled);
        if (ads.Has("adParameters")) {
            const Section named(scene, ads.Get("adParameters"), ads.Path("adParameters"));
            for (auto& [name, value] : ads.Get("adParameters").items())
                parameters[name] = ReadParameter(Section(scene, value, named.Path(name)));
        }
        defaultAdBracket =
            ads.Has("defaultAdBracket")
                ? ReadBracket(scene, ads.Get("defaultAdBracket"), ads.Path("defaultAdBracket"))
                : std::make_shared<AdBracket>(AdBracket{0, 0, std::make_shared<AdParameter>()});
        if (ads.Has("adBrackets")) {
            const auto& list = ads.Get("adBrackets");
            if (!list.is_array())
                ads.Fail("adBrackets", "must be a list");
            for (size_t i = 0; i < list.size(); ++i)
                adBrackets.push_back(ReadBracket(
                    scene, list[i], ads.Path("adBrackets") + "[" + std::to_string(i) + "]"));
        }
        ReadManagers(scene, ads);
    }

    int32_t firstAdScene = BrevaltSDK::Ads::AdsManager::DEFAULT_FIRST_AD_SCENE;
    int32_t firstIntScene = BrevaltSDK::Ads::AdsManager::DEFAULT_FIRST_INT_SCENE;
    int32_t preInterstitialTimer = 0;
    bool adsDisabled = false;
    std::shared_ptr<AdBracket> defaultAdBracket;
    std::vector<std::shared_ptr<AdBracket>> adBrackets;

    bool interstitialEvents = true;
    bool resetOnSceneLoad = false;
    std::string autoShowReason = "Auto Show Interstitial";
    bool rewardedEvents = true;
    bool defaultBannerSize = true;
    int32_t bannerWidth = 320;
    int32_t bannerHeight = 50;

  private:
    std::shared_ptr<AdBracket> ReadBracket(const ConfigFile& scene, const nlohmann::json& node,
                                           const std::string& path) {
        const Section record(scene, node, path);
        auto bracket = std::make_shared<AdBracket>();
        bracket->startingLevel = record.Int("startingLevel", 0, INT32_MIN);
        bracket->requiredRewarded = record.Int("requiredRewarded", 0, INT32_MIN);
        if (!record.Has("adParameter")) {
            bracket->adParameter = std::make_shared<AdParameter>();
        } else if (record.Get("adParameter").is_string()) {
            const std::string name = record.Get("adParameter").get<std::string>();
            auto it = parameters.find(name);
            if (it == parameters.end())
                record.Fail("adParameter", "names no record of \"ads.adParameters\": " + name);
            bracket->adParameter = it->second;
        } else {
            bracket->adParameter = ReadParameter(
                Section(scene, record.Get("adParameter"), record.Path("adParameter")));
        }
        return bracket;
    }

    void ReadManagers(const ConfigFile& scene, const Section& ads) {
        static const nlohmann::json empty = nlohmann::json::object();
        const Section interstitial(scene, ads.Has("interstitial") ? ads.Get("interstitial") : empty,
                                   ads.Path("interstitial"));
        interstitialEvents = interstitial.Flag("sendAdEvents", interstitialEvents);
        resetOnSceneLoad = interstitial.Flag("resetInterstitialTimerOnSceneLoad", resetOnSceneLoad);
        autoShowReason = interstitial.String("autoShowInterstitialReason", autoShowReason);
        const Section rewarded(scene, ads.Has("rewarded") ? ads.Get("rewarded") : empty,
                               ads.Path("rewarded"));
        rewardedEvents = rewarded.Flag("sendAdEvents", rewardedEvents);
        const Section banner(scene, ads.Has("banner") ? ads.Get("banner") : empty,
                             ads.Path("banner"));
        defaultBannerSize = banner.Flag("defaultBannerSize", defaultBannerSize);
        bannerWidth = banner.Int("bannerSizeWidth", bannerWidth, 1);
        bannerHeight = banner.Int("bannerSizeHeight", bannerHeight, 1);
    }

    std::map<std::string, std::shared_ptr<AdParameter>> parameters;
};

// One format's ad unit ids per platform, from the account configuration. Both lists must be
// there; an empty list is allowed and skips the format.
struct AdUnitIds {
    std::vector<std::string> android;
    std::vector<std::string> ios;
};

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
    product.RequireObject(path);
    return {ReadIdList(product, path + ".android"), ReadIdList(product, path + ".ios")};
}

template <class T>
T* AddChild(engine::World& world, engine::GameObject* parent, const char* name) {
    return world.CreateObject(name, parent->transform())->AddComponent<T>();
}

}  // namespace

void CheckAdUnitIds(const ConfigFile& product) {
    for (const char* format : {"interstitial", "rewarded", "banner"})
        ReadAdUnitIds(product, format);
}

void BuildAds(engine::World& world, const SceneContext& context) {
    using namespace Brevalt::SDK;
    using namespace BrevaltSDK::Ads;
    const AdPacingContent pacing(context.scene);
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
    brackets->defaultAdBracket = pacing.defaultAdBracket;
    brackets->adBrackets = pacing.adBrackets;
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

    units->interstitialAdManager = interstitial;
    units->interstitialAdUnitIdAndroid = interstitialIds.android;
    units->interstitialAdUnitIdIos = interstitialIds.ios;
    units->rewardedAdManager = rewarded;
    units->rewardedAdUnitIdAndroid = rewardedIds.android;
    units->rewardedAdUnitIdIos = rewardedIds.ios;
    units->bannerAdManager = banner;
    units->bannerAdUnitIdAndroid = bannerIds.android;
    units->bannerAdUnitIdIos = bannerIds.ios;

    if (!first)
        return;
    if (auto* mediation = world.FindFirstObjectByType<BrevaltSDKMediationManager>(true)) {
        mediation->InterstitialManager = interstitial;
        mediation->RewardedManager = rewarded;
        mediation->BannerManager = banner;
    }
}

}  // namespace app
