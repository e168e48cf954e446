#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <vector>

#include "engine/Component.h"
#include "engine/Subscription.h"
#include "services/mediation/InterstitialAd.h"

namespace BrevaltSDK::Ads {
struct AdBracket;
}

namespace Brevalt::SDK {

// Owns the interstitial ad: makes the mediation service's interstitial object when the ad
// unit manager asks, keeps it loaded (a failed load is retried at once), and paces it.
// Every frame in which ads are on and the scene index reaches FIRST_INT_SCENE it first
// counts a one-time pre-interstitial delay (PRE_INTERSTITIAL_TIMER seconds of scaled play,
// remembered as "pre_int_timer" = 1 in PlatformPrefs), then, while automatic showing is on,
// counts the interval down and asks for an automatic show; the show happens once the
// countdown is at 0 or less and an ad is ready. The countdown restarts at the interval in
// force at start, at every close, at every bracket selection and, if configured, at every
// scene load. A close runs the show's callback once, loads the next ad and counts the view
// and its revenue in the lifetime-value collector; openings and clicks are reported.
// The AdsManager must start before this component.
class InterstitialAdManager : public engine::Component {
  public:
    bool sendAdEvents = true;
    bool resetInterstitialTimerOnSceneLoad = false;
    std::string autoShowInterstitialReason = "Auto Show Interstitial";
    // The callback of the show in progress.
    std::function<void()> OnAdWatched;

    // The creation function handed to the ad unit manager; throws when the mediation
    // service cannot make the object.
    std::shared_ptr<services::InterstitialAd> InitializeInterstitial(
        const std::string& interstitialAdUnitId);
    // forceTimer skips the countdown test only; forceOnEnded runs OnEnded at once when no
    // ad can show (otherwise it runs when the ad closes, or never).
    void ShowInterstitialAd(const std::string& reason, bool forceTimer, bool forceOnEnded,
                            std::function<void()> OnEnded);
    bool IsInterstitialAvailable(bool forceTimer);
    bool IsInterstitialReady();

    float GetNextInterstitialTimer() const { return interstitialTimer; }
    bool IsAutoShowInterstitialEnabled() const;
    bool IsLevelInterstitialEnabled() const;
    int32_t GetPreInterstitialTimer() const;
    int32_t GetFirstAdScene() const;
    // Whether the pre-interstitial delay has ever been completed.
    bool PreInterstitialTimerPassed() const { return isPreIntTimerPassed; }

    void Start() override;
    void Update() override;

  private:
    int32_t GetInterstitialFirstLevel() const;
    int32_t GetInterstitialInterval() const;
    bool IsPassedAdsScene() const;
    bool IsCorrectInterstitialScene() const;
    bool IsTimeToShowInterstitial() const { return interstitialTimer <= 0; }
    static bool IsPreInterstitialTimerPassed();
    // One availability test, run when nothing it reads is missing; otherwise none, after
    // an error line naming the test and what is missing.
    std::optional<bool> Checked(const char* operation, const char* testName, const char* missing,
                                bool (InterstitialAdManager::*test)() const);
    bool InterstitialReadyTest() const;
    void ResetInterstitialTimerOnBracketChange(
        const std::shared_ptr<BrevaltSDK::Ads::AdBracket>& adBracket);
    void LoadInterstitial(std::shared_ptr<services::InterstitialAd> interstitialAd);
    void HandleInterstitialEvents(services::InterstitialAd& interstitialAd);
    void OnAdEnded();

    void InterstitialOnAdLoadFailed(const services::AdError& error);
    void InterstitialOnAdClickedEvent(const services::AdInfo& adInfo);
    void InterstitialOnAdOpenedEvent(const services::AdInfo& adInfo);
    void InterstitialOnAdShowFailedEvent(const services::AdInfo& adInfo,
                                         const services::AdDisplayError& error);
    void InterstitialOnAdClosedEvent(const services::AdInfo& adInfo);
    void InterstitialOnAdReadyEvent(const services::AdInfo& adInfo);

    static constexpr const char16_t* PRE_INT_TIMER_PREF = u"pre_int_timer";

    float interstitialTimer = 0;
    bool isPreIntTimerPassed = false;
    float preIntTimer = 0;
    std::string adReason;
    engine::Subscription bracketChanged;
    engine::Subscription sceneLoadedSubscription;
    // Every ad object made keeps its listeners for as long as this manager lives.
    std::vector<engine::Subscription> adEvents;
};

}  // namespace Brevalt::SDK
