/*
 * Keeps one ads manager alive across scenes and holds the ad parameters in force. The surviving
 * instance begins with the default bracket's parameters and then swaps them each time the bracket
 * manager announces a bracket.
 */
#include "sdk/ads/AdsManager.h"

#include "engine/GameObject.h"
#include "sdk/WiringCheck.h"
#include "sdk/ads/AdBracketManager.h"

namespace BrevaltSDK::Ads {

AdsManager* AdsManager::Instance = nullptr;

void AdsManager::Awake() {
    if (Instance && Instance != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    wired = BREVALT_REQUIRE_WIRED(adBracketManager);
}

void AdsManager::Start() {
    // A duplicate left Awake early and must not subscribe.
    if (Instance != this || !wired)
        return;
    // A bracket manager without its default bracket has said so when it woke.
    if (const auto& defaultBracket = adBracketManager->defaultAdBracket)
        currentAdParameter = defaultBracket->adParameter;
    bracketChanged = adBracketManager->OnAdBracketChanged.Subscribe(
        [this](std::shared_ptr<AdBracket> adBracket) { OnAdBracketChanged(adBracket); });
}

void AdsManager::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the surviving instance.
    if (Instance == this)
        Instance = nullptr;
}

void AdsManager::OnAdBracketChanged(const std::shared_ptr<AdBracket>& adBracket) {
    if (adBracket)
        currentAdParameter = adBracket->adParameter;
}

void AdsManager::ToggleAds(bool enable) {
    // Set before the event, so listeners already read the new flag, which is the inverse of the
    // argument.
    ADS_DISABLED = !enable;
    OnAdsToggled.Invoke(enable);
}

}  // namespace BrevaltSDK::Ads
