/*
 * Puts the objects that start the outside services into the loading scene and hands them their
 * accounts and switches. Account fields come from the product file through SdkAccounts, the on/off
 * switches from the scene settings. CheckSdkAccounts reads those same account fields only to have
 * mistakes reported; BuildSdkStartup reads them again, creates the components and links them to
 * one tracking manager, whose finish event starts the level. An initializer or consent manager
 * that is switched off reaches that manager as a null pointer.
 */
#include <map>

#include "app/scenes/SceneParts.h"
#include "app/scenes/SdkSceneConfig.h"
#include "game/load_scene/LoadScene.h"
#include "sdk/analytics/BrevaltRemoteConfigsManager.h"
#include "sdk/analytics/BrevaltSDKAnalyticsInitializer.h"
#include "sdk/attribution/BrevaltSDKAttributionInitializer.h"
#include "sdk/mediation/BrevaltSDKMediationManager.h"
#include "sdk/privacy/BrevaltConsentPrivacyManager.h"
#include "sdk/privacy/BrevaltIosPrivacyManager.h"
#include "sdk/social/BrevaltSDKSocialInitializer.h"
#include "sdk/tracking/AppListFetcher.h"
#include "sdk/tracking/BrevaltTrackingManager.h"

namespace app {

namespace {

using Environment = services::AttributionEnvironment;
using LogLevel = services::AttributionLogLevel;

// Turns a configured word into its enum value by exact lookup in `names`. A missing field takes
// `def`, which goes through the same lookup, so the default must be one of the names too: "info"
// finds LogLevel::Info, but the text "Info" would find nothing.
template <class Enum>
Enum Choice(const ConfigFile& file, const std::string& path, const std::string& def,
            const std::map<std::string, Enum>& names) {
    const std::string value = file.String(path, def);
    if (auto it = names.find(value); it != names.end())
        return it->second;
    // A std::map iterates in key order, so the names are gathered alphabetically: "production"
    // before "sandbox". The views point at the map's own keys and are valid only while `names`
    // lives.
    std::vector<std::string_view> allowed;
    for (auto& [name, e] : names)
        allowed.push_back(name);
    // No return follows, so Fail must leave by throwing; coming back would run off the end of a
    // function that owes a value.
    file.Fail(path, "must be " + engine::OneOf(allowed));
}

// Account configuration of the outside services, read as a whole so that a bad field is
// reported when the game starts rather than when a service is first started.
struct SdkAccounts {
    std::string androidAppKey, iosAppKey;
    bool isDirectedForChildren;
    std::string attributionAppToken, socialAppId;
    Environment environment;
    LogLevel logLevel;

    // Members are initialised in the order they are declared, so with several bad fields the first
    // one in that order is reported.
    explicit SdkAccounts(const ConfigFile& product)
        : androidAppKey(product.RequireString("mediation.androidAppKey")),
          iosAppKey(product.RequireString("mediation.iosAppKey")),
          isDirectedForChildren(product.Flag("mediation.isDirectedForChildren", false)),
          attributionAppToken(product.RequireString("attribution.appToken")),
          socialAppId(product.RequireString("social.appId")),
          environment(Choice<Environment>(
              product, "attribution.environment", "sandbox",
              {{"sandbox", Environment::Sandbox}, {"production", Environment::Production}})),
          logLevel(Choice<LogLevel>(product, "attribution.logLevel", "info",
                                    {{"verbose", LogLevel::Verbose},
                                     {"debug", LogLevel::Debug},
                                     {"info", LogLevel::Info},
                                     {"warn", LogLevel::Warn},
                                     {"error", LogLevel::Error},
                                     {"assert", LogLevel::Assert},
                                     {"suppress", LogLevel::Suppress}})) {}
};

template <class T>
T* AddObject(engine::World& world, const char* name) {
    return world.CreateObject(name)->AddComponent<T>();
}

}  // namespace

void CheckSdkAccounts(const ConfigFile& product) {
    product.OnlyFields("mediation", {"androidAppKey", "iosAppKey", "isDirectedForChildren"});
    // eventTokens is accepted here although SdkAccounts does not read it.
    product.OnlyFields("attribution", {"appToken", "environment", "logLevel", "eventTokens"});
    product.OnlyFields("social", {"appId"});
    // The temporary is built for its checks and dropped at once. The braces matter: with
    // parentheses the line would declare a variable called `product`.
    SdkAccounts{product};
}

void BuildSdkStartup(engine::World& world, const SceneContext& context) {
    using namespace Brevalt::SDK;
    // Read before the first object is created, so a bad account field leaves the world without
    // half a start-up.
    const SdkAccounts accounts(context.product);
    const SdkSceneConfig& scene = context.settings.sdk;

    auto* mediation = AddObject<BrevaltSDKMediationManager>(world, "BrevaltSDKMediationManager");
    mediation->androidAppKey = accounts.androidAppKey;
    mediation->iosAppKey = accounts.iosAppKey;
    mediation->isDirectedForChildren = accounts.isDirectedForChildren;
    AddObject<BrevaltRemoteConfigsManager>(world, "BrevaltRemoteConfigsManager");

    // Stays null when the switch is off; the tracking manager below is given the pointer either
    // way. The next two initializers follow the same pattern.
    BrevaltSDKAnalyticsInitializer* analytics = nullptr;
    if (scene.analyticsInitializer)
        analytics = AddObject<BrevaltSDKAnalyticsInitializer>(world, "BrevaltSDKAnalytics");
    BrevaltSDKSocialInitializer* social = nullptr;
    if (scene.socialInitializer)
        social = AddObject<BrevaltSDKSocialInitializer>(world, "BrevaltSDKSocial");
    BrevaltSDKAttributionInitializer* attribution = nullptr;
    if (scene.attributionInitializer) {
        attribution = AddObject<BrevaltSDKAttributionInitializer>(world, "BrevaltSDKAttribution");
        attribution->appToken = accounts.attributionAppToken;
        attribution->socialAppId = accounts.socialAppId;
        attribution->environment = accounts.environment;
        attribution->logLevel = accounts.logLevel;
    }

    BrevaltConsentPrivacyManager* consent = nullptr;
    // Both privacy components share one object and one switch, but only the consent manager is
    // handed on to the tracking manager.
    if (scene.consentManager) {
        auto* privacy = world.CreateObject("BrevaltPrivacyManager");
        consent = privacy->AddComponent<BrevaltConsentPrivacyManager>();
        privacy->AddComponent<BrevaltIosPrivacyManager>();
    }

    auto* tracking = AddObject<BrevaltTrackingManager>(world, "BrevaltTrackingManager");
    tracking->consentPrivacyManager = consent;
    tracking->analyticsSDKInitializer = analytics;
    tracking->socialSDKInitializer = social;
    tracking->attributionInitializer = attribution;
    // On a second load of this scene the new manager destroys itself; the start-up then
    // finds the surviving one.
    if (!BrevaltSDKMediationManager::Instance)
        tracking->mediationManager = mediation;

    // Start-up done: the loading scene opens the game. The switch is looked up when it is
    // needed, so the loading scene's parts may come in any order.
    tracking->OnFinished.AddListener([&world] {
        // The listener holds the world by reference, so the World must outlive it. If no LoadScene
        // is found, the event passes without effect.
        if (auto* loadScene = world.FindFirstObjectByType<game::LoadScene>(true))
            loadScene->StartLevel();
    });

    if (scene.appListFetcher)
        AddObject<AppListFetcher>(world, "AppListFetcher");
}

}  // namespace app
