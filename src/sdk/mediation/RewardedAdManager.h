#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "engine/Component.h"
#include "engine/Subscription.h"
#include "services/mediation/RewardedAd.h"

namespace Brevalt::SDK {

// Owns the rewarded ad: makes the mediation service's rewarded object when the ad unit
// manager asks, keeps it loaded (the next load at every close; a failed load is retried at
// once) and shows it on request. Rewarded ads are not paced and ignore the ads switch: only
// FIRST_AD_SCENE and readiness limit them.
//
// The reward contract: ShowRewardedAd does nothing when no ad is available (the action is
// then never called); otherwise its reason and action replace any earlier ones and the
// action runs once, at the first of the reward and close notifications. After a failed show
// the action stays pending until the next accepted request replaces it. Only the reward
// notification counts the ad and its revenue in the lifetime-value collector. Openings,
// rewards and clicks are reported.
class RewardedAdManager : public engine::Component {
  public:
    bool sendAdEvents = true;
    // Raised when a newly loaded ad can be shown in this scene.
    std::function<void()> OnRewardedAdAvailable;
    // Raised at every failed load.
    std::function<void()> OnRewardedAdUnavailable;
    // The pending action of the show in progress.
    std::function<void()> OnAdWatched;

    bool IsRewardedAvailable();
    void ShowRewardedAd(const std::string& reason, std::function<void()> OnRewarded);
    // The creation function handed to the ad unit manager; throws when the mediation
    // service cannot make the object.
    std::shared_ptr<services::RewardedAd> InitializeRewarded(const std::string& adUnitId);
    int32_t GetFirstAdScene() const;

  private:
    bool IsPassedAdsScene() const;
    void LoadRewarded(std::shared_ptr<services::RewardedAd> rewardedAd);
    void HandleRewardedEvents(services::RewardedAd& rewardedAd);
    void OnAdEnded();

    void RewardedVideoOnAdClickedEvent(const services::AdInfo& adInfo);
    void RewardedVideoOnAdClosedEvent(const services::AdInfo& adInfo);
    void RewardedVideoOnAdOpenedEvent(const services::AdInfo& adInfo);
    void RewardedVideoOnAdShowFailedEvent(const services::AdInfo& adInfo,
                                          const services::AdDisplayError& error);
    void RewardedVideoOnAdLoadFailedEvent(const services::AdError& error);
    void RewardedVideoOnAdAvailableEvent(const services::AdInfo& adInfo);
    void RewardedVideoOnAdRewardedEvent(const services::AdInfo& adInfo,
                                        const services::AdReward& reward);

    std::string adReason;
    // Every ad object made keeps its listeners for as long as this manager lives.
    std::vector<engine::Subscription> adEvents;
};

}  // namespace Brevalt::SDK
