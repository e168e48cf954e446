#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"

namespace Brevalt::SDK {

class BrevaltConsentPrivacyManager;
class BrevaltSDKAnalyticsInitializer;
class BrevaltSDKAttributionInitializer;
class BrevaltSDKMediationManager;
class BrevaltSDKSocialInitializer;

// The SDK's consent-first start-up. Nothing but the ad-quality service starts before the
// consent manager reports; then analytics, the advertising id, mediation, social and
// attribution start in that order and OnFinished is raised. Each service step remembers
// its success and never runs twice. A failure outside the steps (a failing OnFinished
// listener) starts a retry routine of at most MAX_RETRIES attempts, waiting 2^n seconds of
// game time, after which OnFinished is raised anyway. Start-up is done at most once.
class BrevaltTrackingManager : public engine::Component {
  public:
    static constexpr int32_t MAX_RETRIES = 10;

    BrevaltConsentPrivacyManager* consentPrivacyManager = nullptr;
    BrevaltSDKSocialInitializer* socialSDKInitializer = nullptr;
    BrevaltSDKAnalyticsInitializer* analyticsSDKInitializer = nullptr;
    BrevaltSDKMediationManager* mediationManager = nullptr;  // searched for when empty
    BrevaltSDKAttributionInitializer* attributionInitializer = nullptr;
    engine::Event<> OnFinished;

    void Start() override;

    bool initialized() const { return isInitialized; }
    int32_t retries() const { return retryCount; }

  private:
    void HandleUserInteractedWithPrivacy(bool privacyAccepted);
    void InitializeTracking();
    void InitializeAnalytics();
    void InitializeTrackingSDKs();
    bool InitializeMediationSDK();
    bool InitializeSocialSDK();
    bool InitializeAttributionSDK();
    bool CheckAndInitializeSDKs();
    void OnInitialized();
    engine::Routine RetryInitialization();

    bool isInitialized = false;
    int32_t retryCount = 0;
    bool isPrivacyAccepted = false;
    bool mediationInitialized = false;
    bool socialInitialized = false;
    bool attributionInitialized = false;
    // Ends with this component, which the consent manager may outlive.
    engine::Subscription userInteracted;

    friend class BrevaltTrackingManagerTestAccess;
};

}  // namespace Brevalt::SDK
