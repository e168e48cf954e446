/*
 * Takes a rewarded ad from creation through load, show and reward. InitializeRewarded makes the ad
 * object, attaches the handlers and starts the first load; later steps look the object up through
 * AdUnitManager, as no pointer to it is kept here. ShowRewardedAd parks the reason and the action
 * in adReason and OnAdWatched, and the service's notifications pick them up: reward and close both
 * go through OnAdEnded, and the close then asks for the next load. The reason is not cleared after
 * a show, so reports keep carrying it until another request is accepted.
 */
#include "sdk/mediation/RewardedAdManager.h"

#include "engine/SceneManager.h"
#include "engine/World.h"
#include "sdk/Logger.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/attribution/LtvCollector.h"
#include "sdk/events/BrevaltSDKEventsManager.h"
#include "sdk/mediation/AdUnitManager.h"
#include "services/mediation/MediationAds.h"

namespace Brevalt::SDK {

using BrevaltSDK::Ads::AdsManager;

namespace {
std::shared_ptr<services::RewardedAd> CurrentRewardedAd() {
    return AdUnitManager::Instance ? AdUnitManager::Instance->GetCurrentRewardedAd() : nullptr;
}
}  // namespace

// Reads the threshold from the live AdsManager at each call and falls back to its compile-time
// default while there is no instance.
int32_t RewardedAdManager::GetFirstAdScene() const {
    return AdsManager::Instance ? AdsManager::Instance->FIRST_AD_SCENE
                                : AdsManager::DEFAULT_FIRST_AD_SCENE;
}

bool RewardedAdManager::IsPassedAdsScene() const {
    // The bound is inclusive: with a first ad scene of 2, build index 1 is refused and 2 passes.
    return world().scenes().GetActiveScene().buildIndex >= GetFirstAdScene();
}

bool RewardedAdManager::IsRewardedAvailable() {
    auto ad = CurrentRewardedAd();
    if (!ad) {
        BREVALT_LOG_WARNING("Rewarded ads not initialized. Rewarded ads are not available.");
        return false;
    }
    // The scene limit comes before readiness, so a fully loaded ad still counts as unavailable in
    // the early scenes.
    if (!IsPassedAdsScene())
        return false;
    return ad->IsAdReady();
}

void RewardedAdManager::ShowRewardedAd(const std::string& reason,
                                       std::function<void()> OnRewarded) {
    // Passing this check also proves that CurrentRewardedAd() is not null, which the unguarded
    // ShowAd call below relies on. A refused request returns before touching the reason and action
    // of an earlier one.
    if (!IsRewardedAvailable())
        return;
    // Both are stored before ShowAd, so that a notification raised from within that call already
    // finds the new values.
    adReason = reason;
    OnAdWatched = std::move(OnRewarded);
    CurrentRewardedAd()->ShowAd(std::nullopt);
}

void RewardedAdManager::OnAdEnded() {
    // Taken before the call, so that an action which asks for a new show keeps its own.
    auto watched = std::move(OnAdWatched);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    // Without this the second of the two notifications could run the action again.
    OnAdWatched = nullptr;
    if (watched)
        watched();
}

std::shared_ptr<services::RewardedAd> RewardedAdManager::InitializeRewarded(
    const std::string& adUnitId) {
    BREVALT_LOG_INFO("Initializing rewarded ads");
    auto ad = services::MediationAds::Current().CreateRewarded(adUnitId);
    BREVALT_LOG_INFO("Rewarded ad initialized");
    // The handlers are attached before the load starts, so a quick answer cannot be missed.
    HandleRewardedEvents(*ad);
    // The new object has not been returned to the caller yet, so it is passed along instead of
    // being looked up through AdUnitManager.
    LoadRewarded(ad);
    return ad;
}

// A null argument means the current ad; the notification handlers use this form because they are
// not given the ad object.
void RewardedAdManager::LoadRewarded(std::shared_ptr<services::RewardedAd> rewardedAd) {
    if (!rewardedAd)
        rewardedAd = CurrentRewardedAd();
    if (!rewardedAd) {
        BREVALT_LOG_WARNING("Rewarded ads not initialized. Rewarded ads will not be loaded.");
        return;
    }
    BREVALT_LOG_INFO("Loading rewarded ads");
    rewardedAd->LoadAd();
}

// Every lambda captures this, so the subscriptions go into a member and end with the manager. They
// are appended, not replaced: each further ad object adds seven more entries.
void RewardedAdManager::HandleRewardedEvents(services::RewardedAd& ad) {
    using services::AdDisplayError;
    using services::AdError;
    using services::AdInfo;
    using services::AdReward;
    adEvents.push_back(
        ad.OnAdClicked.Subscribe([this](const AdInfo& i) { RewardedVideoOnAdClickedEvent(i); }));
    adEvents.push_back(
        ad.OnAdClosed.Subscribe([this](const AdInfo& i) { RewardedVideoOnAdClosedEvent(i); }));
    adEvents.push_back(
        ad.OnAdDisplayed.Subscribe([this](const AdInfo& i) { RewardedVideoOnAdOpenedEvent(i); }));
    adEvents.push_back(
        ad.OnAdDisplayFailed.Subscribe([this](const AdInfo& i, const AdDisplayError& e) {
            RewardedVideoOnAdShowFailedEvent(i, e);
        }));
    adEvents.push_back(ad.OnAdLoadFailed.Subscribe(
        [this](const AdError& e) { RewardedVideoOnAdLoadFailedEvent(e); }));
    adEvents.push_back(
        ad.OnAdLoaded.Subscribe([this](const AdInfo& i) { RewardedVideoOnAdAvailableEvent(i); }));
    adEvents.push_back(ad.OnAdRewarded.Subscribe(
        [this](const AdInfo& i, const AdReward& r) { RewardedVideoOnAdRewardedEvent(i, r); }));
}

void RewardedAdManager::RewardedVideoOnAdOpenedEvent(const services::AdInfo& adInfo) {
    BREVALT_LOG_INFO("Rewarded Video Opened");
    if (sendAdEvents)
        BrevaltSDKEventsManager::Instance()->SendAdEvents(AdAction::Show, AdType::RewardedVideo,
                                                          adInfo.adNetwork, adReason, 0);
}

void RewardedAdManager::RewardedVideoOnAdRewardedEvent(const services::AdInfo& adInfo,
                                                       const services::AdReward&) {
    BREVALT_LOG_INFO("Rewarded Video Rewarded");
    OnAdEnded();
    if (auto* ltv = LtvCollector::Instance) {
        // Revenue is optional. An ad that comes without it still raises the viewed count but adds
        // no amount.
        if (adInfo.revenue)
            ltv->AddRevenue(*adInfo.revenue);
        ltv->IncrementRewardedAdViewed();
    }
    if (sendAdEvents)
        BrevaltSDKEventsManager::Instance()->SendAdEvents(
            AdAction::RewardReceived, AdType::RewardedVideo, adInfo.adNetwork, adReason, 0);
}

void RewardedAdManager::RewardedVideoOnAdClosedEvent(const services::AdInfo&) {
    BREVALT_LOG_INFO("Rewarded Video Closed");
    // Does nothing after a reward, which has already emptied OnAdWatched; otherwise the pending
    // action runs here.
    OnAdEnded();
    LoadRewarded(nullptr);
}

void RewardedAdManager::RewardedVideoOnAdClickedEvent(const services::AdInfo& adInfo) {
    BREVALT_LOG_INFO("Rewarded Video Clicked");
    if (sendAdEvents)
        BrevaltSDKEventsManager::Instance()->SendAdEvents(AdAction::Clicked, AdType::RewardedVideo,
                                                          adInfo.adNetwork, adReason, 0);
}

void RewardedAdManager::RewardedVideoOnAdAvailableEvent(const services::AdInfo&) {
    BREVALT_LOG_INFO("Rewarded Video Available");
    // A loaded ad may still be barred by the scene limit. A load that completes in an early scene
    // therefore stays silent, and reaching the first ad scene later does not raise the callback by
    // itself.
    if (IsRewardedAvailable() && OnRewardedAdAvailable)
        OnRewardedAdAvailable();
}

void RewardedAdManager::RewardedVideoOnAdLoadFailedEvent(const services::AdError& error) {
    BREVALT_LOG_INFO("Rewarded Video Load Failed: " + error.message);
    // The next load is requested before the listener hears of the failure.
    LoadRewarded(nullptr);
    if (OnRewardedAdUnavailable)
        OnRewardedAdUnavailable();
}

void RewardedAdManager::RewardedVideoOnAdShowFailedEvent(const services::AdInfo&,
                                                         const services::AdDisplayError& error) {
    BREVALT_LOG_INFO("Rewarded Video Show Failed: " + std::to_string(error.error.code) + " - " +
                     error.error.message);
}

}  // namespace Brevalt::SDK
