#pragma once

#include <functional>
#include <string>

#include <vector>

#include "engine/Component.h"
#include "engine/Subscription.h"
#include "services/mediation/MediationService.h"

namespace Brevalt::SDK {

class BannerAdManager;
class InterstitialAdManager;
class RewardedAdManager;

// The single, scene-surviving owner of the ad-mediation start-up. At its creation it
// starts the ad-quality service; Initialize(consent) then configures and starts the
// mediation service with the consent flag and, with consent only, the persistent user id
// ("UserID" in the platform preference store, made on first need). Pause and resume are
// forwarded. A successful start has the ad unit manager set up the ad units.
class BrevaltSDKMediationManager : public engine::Component {
  public:
    static BrevaltSDKMediationManager* Instance;

    std::string androidAppKey;
    std::string iosAppKey;  // not used on Android
    bool isDirectedForChildren = false;
    // The game's access points to the three ad managers.
    InterstitialAdManager* InterstitialManager = nullptr;
    RewardedAdManager* RewardedManager = nullptr;
    BannerAdManager* BannerManager = nullptr;

    void Initialize(bool consent);

    // Call point of the ad unit manager's InitializeAds: it connects itself here while it
    // is the single instance (empty: no ad unit manager in this build).
    static void SetAdUnitInitializer(std::function<void()> initializeAds);

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

  private:
    void InitializeMediation(bool consent);
    void InitializeAdQuality();
    void SetConsent(bool consent);
    std::string GetUserID();
    void OnInitSuccess(const services::MediationConfiguration& configuration);
    void OnInitFailed(const services::MediationInitError& error);

    std::string appKey;
    // The mediation service keeps its subscribers; they do nothing once this is gone.
    // One pair of start-up listeners per start attempt, kept while this manager lives.
    std::vector<engine::Subscription> initEvents;
};

}  // namespace Brevalt::SDK
