#include "sdk/ads/AdBracketManager.h"

#include <fmt/format.h>

#include "engine/SceneManager.h"
#include "engine/World.h"
#include "sdk/Logger.h"
#include "sdk/attribution/LtvCollector.h"
#include "vaultkeep/Vaultkeep.h"

namespace BrevaltSDK::Ads {

namespace {
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}
}  // namespace

void AdBracketManager::Start() {
    sceneLoadedSubscription = world().scenes().sceneLoaded.Subscribe(
        lifetime.Bind([this](const engine::Scene&) { OnSceneLoaded(); }));
}

void AdBracketManager::OnDestroy() {
    if (sceneLoadedSubscription)
        world().scenes().sceneLoaded.Unsubscribe(sceneLoadedSubscription);
    sceneLoadedSubscription = 0;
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
    const int32_t watched = ltvCollector ? ltvCollector->GetTotalRewardedAdsViewed() : 0;
    BREVALT_LOG_INFO(fmt::format("Watching rewarded ads: {0} - Required: {1}", watched,
                                 adBracket.requiredRewarded));
    return watched < adBracket.requiredRewarded;
}

std::shared_ptr<AdBracket> AdBracketManager::GetValidAdBracket(int32_t currentLevel) {
    for (const auto& bracket : adBrackets) {
        if (bracket && IsAdBracketValid(currentLevel, *bracket)) {
            BREVALT_LOG_WARNING(fmt::format("Bracket found for level {0}: {1}", currentLevel,
                                            bracket->startingLevel));
            return bracket;
        }
    }
    return defaultAdBracket;
}

void AdBracketManager::UpdateAdBracket(int32_t currentLevel) {
    if (currentAdBracket && IsAdBracketValid(currentLevel, *currentAdBracket)) {
        BREVALT_LOG_INFO(fmt::format(
            "Bracket level {0} is still valid, no need to update the bracket", currentLevel));
        return;
    }
    currentAdBracket = GetValidAdBracket(currentLevel);
    OnAdBracketChanged.Invoke(currentAdBracket);
    BREVALT_LOG_INFO(fmt::format("Current bracket updated to: {0} for level {1}",
                                 currentAdBracket ? currentAdBracket->startingLevel : 0,
                                 currentLevel));
}

}  // namespace BrevaltSDK::Ads
