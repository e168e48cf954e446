#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "sdk/ads/AdBracket.h"

namespace Brevalt::SDK {
class LtvCollector;
}

namespace BrevaltSDK::Ads {

// Chooses the ad bracket in force. From its start on, every scene load reads the level
// ("FakeLevel" in the save store, 1 when absent) and re-evaluates: the bracket in force is
// kept while it still applies; otherwise the first listed bracket that applies, else the
// default one (untested), is selected and announced through OnAdBracketChanged — on every
// selection, even of the same bracket. The scene already loaded at its start is not
// evaluated. Every test is logged. A manager woken without its collector, its default
// bracket or a listed bracket's parameters names what is missing and never evaluates.
class AdBracketManager : public engine::Component {
  public:
    std::shared_ptr<AdBracket> defaultAdBracket;
    std::vector<std::shared_ptr<AdBracket>> adBrackets;
    // Source of the rewarded-ad total.
    Brevalt::SDK::LtvCollector* ltvCollector = nullptr;
    engine::Event<std::shared_ptr<AdBracket>> OnAdBracketChanged;

    static constexpr const char* LEVEL_KEY = "FakeLevel";

    void UpdateAdBracket(int32_t currentLevel);
    // None until the first evaluation.
    const std::shared_ptr<AdBracket>& CurrentAdBracket() const { return currentAdBracket; }

    void Awake() override;
    void Start() override;

  private:
    std::shared_ptr<AdBracket> GetValidAdBracket(int32_t currentLevel);
    bool IsAdBracketValid(int32_t currentLevel, const AdBracket& adBracket);
    void OnSceneLoaded();

    std::shared_ptr<AdBracket> currentAdBracket;
    engine::Subscription sceneLoadedSubscription;
    // Whether every bracket, its parameters and the collector were there when the manager
    // woke; without them it never evaluates.
    bool wired = false;
};

}  // namespace BrevaltSDK::Ads
