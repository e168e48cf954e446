#pragma once

#include <cstdint>
#include <memory>

#include "engine/Component.h"
#include "engine/Event.h"
#include "sdk/ads/AdBracket.h"
#include "sdk/ads/AdParameter.h"

namespace BrevaltSDK::Ads {

class AdBracketManager;

// The single, scene-surviving holder of what the ad managers consult: the ad parameters in
// force (the default bracket's from its start, then those of every bracket the bracket
// manager announces), the scene thresholds for ads and interstitials, the pre-interstitial
// delay and the ads switch. A second AdsManager destroys its own object when created.
// The thresholds are scene content; no code changes them. Without its bracket manager the
// instance says so when it wakes and keeps no parameters.
class AdsManager : public engine::Component {
  public:
    // Set only by the instance itself.
    static AdsManager* Instance;

    static constexpr int32_t DEFAULT_FIRST_AD_SCENE = 1;
    static constexpr int32_t DEFAULT_FIRST_INT_SCENE = 2;

    int32_t FIRST_AD_SCENE = DEFAULT_FIRST_AD_SCENE;
    int32_t FIRST_INT_SCENE = DEFAULT_FIRST_INT_SCENE;
    int32_t PRE_INTERSTITIAL_TIMER = 0;
    AdBracketManager* adBracketManager = nullptr;
    // Changed only by ToggleAds.
    bool ADS_DISABLED = false;
    // Raised by ToggleAds with the new "enabled" state.
    engine::Event<bool> OnAdsToggled;

    // None until the component starts.
    const std::shared_ptr<AdParameter>& GetAdParameter() const { return currentAdParameter; }
    void ToggleAds(bool enable);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void OnAdBracketChanged(const std::shared_ptr<AdBracket>& adBracket);

    std::shared_ptr<AdParameter> currentAdParameter;
    // Whether adBracketManager was there when the instance woke; without it the ad
    // parameters stay none.
    bool wired = false;
    engine::Subscription bracketChanged;
};

}  // namespace BrevaltSDK::Ads
