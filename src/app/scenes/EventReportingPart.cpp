/*
 * Sets the attribution event tokens from the account configuration, then builds the objects that
 * report events and collect lifetime value. The tokens are stored through static calls rather than
 * on a component, so both the early check and the scene build go through the same loader. The
 * build loads them before it creates its objects, so a bad token stops it with neither object
 * made.
 */
#include "app/scenes/SceneParts.h"
#include "app/scenes/SdkSceneConfig.h"
#include "engine/Application.h"
#include "engine/KnownFields.h"
#include "sdk/ads/AdImpressionIntervalsManager.h"
#include "sdk/attribution/BrevaltAttributionEventTokens.h"
#include "sdk/attribution/BrevaltAttributionEvents.h"
#include "sdk/attribution/LtvCollector.h"
#include "sdk/events/BrevaltSDKEventsManager.h"

namespace app {

namespace {

constexpr const char* TOKENS_SECTION = "attribution.eventTokens";

// Every token field must be configured, well formed, and nothing else may be there: a
// misspelt name would otherwise leave a field empty without a word.
void LoadEventTokens(const ConfigFile& product) {
    using Brevalt::SDK::BrevaltAttributionEventTokens;
    const auto& section = product.RequireObject(TOKENS_SECTION);
    for (const auto& name : BrevaltAttributionEventTokens::FieldNames()) {
        const std::string path = std::string(TOKENS_SECTION) + "." + name;
        std::string token = product.RequireString(path);
        // Checked before Set, so a malformed token is not stored; the ones ahead of it in the list
        // already are.
        if (!BrevaltAttributionEventTokens::IsWellFormed(token))
            product.Fail(path, "must be six lowercase letters or digits");
        BrevaltAttributionEventTokens::Set(name, std::move(token));
    }
    const auto& names = BrevaltAttributionEventTokens::FieldNames();
    // Runs after the loop, so a missing or malformed token is reported ahead of an unknown name.
    // The views point into names, which outlives the call.
    engine::CheckKnownFields(section, product.name(), TOKENS_SECTION,
                             std::vector<std::string_view>(names.begin(), names.end()));
}

}  // namespace

// Also stores the tokens, since it shares the loader with the build.
void CheckEventTokens(const ConfigFile& product) {
    LoadEventTokens(product);
}

void BuildEventReporting(engine::World& world, const SceneContext& context) {
    LoadEventTokens(context.product);

    // The attribution half lives on the manager's object, so it survives scene loads too.
    auto* events = world.CreateObject("BrevaltSDKEventsManager");
    auto* manager = events->AddComponent<Brevalt::SDK::BrevaltSDKEventsManager>();
    const SdkSceneConfig& config = context.settings.sdk;
    manager->sendAnalyticsEvents = config.sendAnalyticsEvents;
    manager->sendAttributionEvents = config.sendAttributionEvents;
    manager->attributionEvents = events->AddComponent<Brevalt::SDK::BrevaltAttributionEvents>();

    auto* ltv = world.CreateObject("LtvCollector");
    auto* collector = ltv->AddComponent<Brevalt::SDK::LtvCollector>();
    collector->adImpressionIntervalsManager =
        ltv->AddComponent<BrevaltSDK::Ads::AdImpressionIntervalsManager>();
}

}  // namespace app
