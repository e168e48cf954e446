/*
 * Picks the ad bracket for the current level and rewarded-ad count. Waking checks the references
 * and records the outcome in one flag; starting subscribes to scene loads only if that flag is
 * set; each load then passes the stored level to the update, which keeps the bracket or selects
 * and announces one. The later methods dereference brackets and collector on the strength of that
 * flag, so these must not become null after waking.
 */
#include "sdk/ads/AdBracketManager.h"

#include <fmt/format.h>

#include "engine/SceneManager.h"
#include "engine/World.h"
#include "sdk/Logger.h"
#include "sdk/WiringCheck.h"
#include "sdk/attribution/LtvCollector.h"
#include "vaultkeep/Vaultkeep.h"

namespace BrevaltSDK::Ads {

namespace {
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}
}  // namespace

void AdBracketManager::Awake() {
    // Taken outside the lambda, where __func__ still names Awake; inside, it would name the
    // lambda's call operator.
    const char* caller = __func__;
    const auto require = [caller](bool present, const std::string& field) {
        return Brevalt::SDK::RequireWired(present, field, caller, __FILE__);
    };
    const auto requireBracket = [&require](const std::shared_ptr<AdBracket>& bracket,
                                           const std::string& field) {
        // The && stops at a null bracket, before its parameters are dereferenced.
        return require(bracket != nullptr, field) &&
               require(bracket->adParameter != nullptr, field + ".adParameter");
    };
    // Every reference is checked, so that each missing one is named.
    bool complete = require(ltvCollector != nullptr, "ltvCollector");
    // The check stands to the left of "&& complete" so that an earlier failure cannot skip it.
    complete = requireBracket(defaultAdBracket, "defaultAdBracket") && complete;
    for (size_t i = 0; i < adBrackets.size(); ++i)
        complete = requireBracket(adBrackets[i], fmt::format("adBrackets[{}]", i)) && complete;
    wired = complete;
}

void AdBracketManager::Start() {
    if (!wired)
        return;
    sceneLoadedSubscription =
        world().scenes().sceneLoaded.Subscribe([this](const engine::Scene&) { OnSceneLoaded(); });
}

void AdBracketManager::OnSceneLoaded() {
    UpdateAdBracket(vaultkeep::Vaultkeep::GetInt(LEVEL_KEY, 1));
}

bool AdBracketManager::IsAdBracketValid(int32_t currentLevel, const AdBracket& adBracket) {
    const bool levelReached = currentLevel >= adBracket.startingLevel;
    BREVALT_LOG_INFO(fmt::format("Checking level for bracket {0}: {1} - {2}",
                                 adBracket.startingLevel, currentLevel, TrueFalse(levelReached)));
    if (!levelReached) {
        BREVALT_LOG_INFO(
            fmt::format("Level {0} is not in bracket {1}", currentLevel, adBracket.startingLevel));
        return false;
    }
    const int32_t watched = ltvCollector->GetTotalRewardedAdsViewed();
    BREVALT_LOG_INFO(fmt::format("Watching rewarded ads: {0} - Required: {1}", watched,
                                 adBracket.requiredRewarded));
    // A bracket with startingLevel 5 and requiredRewarded 3 applies at level 5 after two rewarded
    // ads and stops applying at the third.
    return watched < adBracket.requiredRewarded;
}

std::shared_ptr<AdBracket> AdBracketManager::GetValidAdBracket(int32_t currentLevel) {
    // List order decides: the first match wins even if a later bracket starts closer to the level.
    for (const auto& bracket : adBrackets) {
        if (IsAdBracketValid(currentLevel, *bracket)) {
            BREVALT_LOG_WARNING(fmt::format("Bracket found for level {0}: {1}", currentLevel,
                                            bracket->startingLevel));
            return bracket;
        }
    }
    return defaultAdBracket;
}

void AdBracketManager::UpdateAdBracket(int32_t currentLevel) {
    if (!wired)
        return;  // reported when the manager woke
    // Only the bracket in force is tested here, so while it applies, a listed one that has also
    // become valid does not replace it.
    if (currentAdBracket && IsAdBracketValid(currentLevel, *currentAdBracket)) {
        BREVALT_LOG_INFO(fmt::format(
            "Bracket level {0} is still valid, no need to update the bracket", currentLevel));
        return;
    }
    currentAdBracket = GetValidAdBracket(currentLevel);
    // Stored before the event goes out, so a listener calling CurrentAdBracket already sees the
    // new one.
    OnAdBracketChanged.Invoke(currentAdBracket);
    BREVALT_LOG_INFO(fmt::format("Current bracket updated to: {0} for level {1}",
                                 currentAdBracket->startingLevel, currentLevel));
}

}  // namespace BrevaltSDK::Ads
