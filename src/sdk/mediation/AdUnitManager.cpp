/*
 * Creates the interstitial, rewarded and banner objects once mediation calls the initializer
 * registered in Awake. InitializeAds draws a number from the saved counter and CreateAdObjects
 * walks the formats, each step returning nothing on success or skip and a text on failure. A
 * failure is logged and, when offline, leaves a subscription on InternetManager that runs
 * InitializeAds again. Ad objects are shared with callers, while the format managers are plain
 * pointers that are not owned.
 */
#include "sdk/mediation/AdUnitManager.h"

#include <fmt/format.h>

#include <exception>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "sdk/Logger.h"
#include "sdk/internet/InternetManager.h"
#include "sdk/mediation/BannerAdManager.h"
#include "sdk/mediation/BrevaltSDKMediationManager.h"
#include "sdk/mediation/InterstitialAdManager.h"
#include "sdk/mediation/RewardedAdManager.h"
#include "vaultkeep/Vaultkeep.h"

namespace Brevalt::SDK {

AdUnitManager* AdUnitManager::Instance = nullptr;

namespace {

// The creation function of a format's manager; empty while that manager is not wired.
template <class Ad, class Manager>
std::function<std::shared_ptr<Ad>(const std::string&)> CreationOf(
    Manager* manager, std::shared_ptr<Ad> (Manager::*create)(const std::string&)) {
    // An empty function, not an error, is returned here so that InitializeAd can report the
    // missing manager only when it is really needed.
    if (!manager)
        return {};
    return [manager, create](const std::string& adUnitId) { return (manager->*create)(adUnitId); };
}

}  // namespace

void AdUnitManager::Awake() {
    if (Instance && Instance != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    // The mediation manager keeps this callback, so it is tied to the component's lifetime and
    // looks up Instance when it runs. A duplicate has returned before this point and never
    // replaces it.
    BrevaltSDKMediationManager::SetAdUnitInitializer(alive.Guard([] {
        if (Instance)
            Instance->InitializeAds();
    }));
}

void AdUnitManager::OnDestroy() {
    // A duplicate must leave here, or its destruction would remove the surviving instance's
    // initializer and retry.
    if (Instance != this)
        return;
    UnsubscribeRetry();
    BrevaltSDKMediationManager::SetAdUnitInitializer(nullptr);
    Instance = nullptr;
}

int32_t AdUnitManager::GetAdUnitId() {
    using vaultkeep::Vaultkeep;
    // The first run stores 0 and returns 0 without counting up, so the second call also returns 0
    // and stores 1; the third returns 1 and stores 2.
    if (!Vaultkeep::HasKey(AD_UNIT_ID_KEY)) {
        Vaultkeep::SetInt(AD_UNIT_ID_KEY, 0);
        Vaultkeep::Save();
        BREVALT_LOG_INFO("Ad unit ID not found in PlatformPrefs. Initializing to 0.");
        return 0;
    }
    const int32_t stored = Vaultkeep::GetInt(AD_UNIT_ID_KEY, 0);
    // Saves the next number before any ad is made, so a failed attempt uses up its number too.
    Vaultkeep::SetInt(AD_UNIT_ID_KEY, stored + 1);
    Vaultkeep::Save();
    BREVALT_LOG_INFO("Ad unit ID found in PlatformPrefs. Using it for ad initialization.");
    return stored;
}

void AdUnitManager::InitializeAds() {
    // Runs on a retry as well: if the failed attempt used 3, the retry uses 4.
    const int32_t id = GetAdUnitId();
    const auto failure = CreateAdObjects(id);
    if (!failure) {
        BREVALT_LOG_INFO("Ads initialized");
        return;
    }
    BREVALT_LOG_ERROR("Ads initialization failed: " + *failure);
    // A failure while connected is final for this call, since waiting for a reconnection would not
    // help.
    if (InternetManager::Instance && InternetManager::Instance->GetIsConnected())
        return;
    BREVALT_LOG_INFO("Waiting for internet connection to initialize ads...");
    // Without a watchdog no reconnection is ever reported.
    if (InternetManager::Instance && !retrySubscription.Active())
        retrySubscription = InternetManager::Instance->OnConnectionStatusChanged.Subscribe(
            [this](bool connected) { RetryAdsInitialization(connected); });
}

std::optional<std::string> AdUnitManager::CreateAdObjects(int32_t adUnitId) {
    // The mediation service may fail to make an object; its error ends the sequence as a
    // missing manager does.
    try {
        // The order matters: a failure returns at once, so a missing interstitial manager also
        // keeps rewarded and banner from being made.
        if (auto failure = TryInitializeAd<services::InterstitialAd>(
                interstitialAdUnitIdAndroid, interstitialAdUnitIdIos, adUnitId, interstitial,
                CreationOf(interstitialAdManager, &InterstitialAdManager::InitializeInterstitial),
                "interstitial", "interstitialAdManager"))
            return failure;
        if (auto failure = TryInitializeAd<services::RewardedAd>(
                rewardedAdUnitIdAndroid, rewardedAdUnitIdIos, adUnitId, rewarded,
                CreationOf(rewardedAdManager, &RewardedAdManager::InitializeRewarded), "rewarded",
                "rewardedAdManager"))
            return failure;
        return TryInitializeAd<services::BannerAd>(
            bannerAdUnitIdAndroid, bannerAdUnitIdIos, adUnitId, banner,
            CreationOf(bannerAdManager, &BannerAdManager::InitializeBanner), "banner",
            "bannerAdManager");
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

template <class Ad>
std::optional<std::string> AdUnitManager::TryInitializeAd(
    const std::vector<std::string>& androidIds, const std::vector<std::string>& iosIds,
    int32_t adUnitId, std::shared_ptr<Ad>& adReference, const AdFactory<Ad>& initializer,
    const std::string& adType, const char* managerField) {
    // One empty list is enough to skip the format, whatever the platform. A skip returns no
    // failure, so the next format still gets its turn.
    if (androidIds.empty() || iosIds.empty()) {
        BREVALT_LOG_WARNING("No " + adType + " ad unit IDs provided. Skipping " + adType +
                            " ad initialization.");
        return std::nullopt;
    }
    const auto index = static_cast<size_t>(adUnitId);
    // Both lists must reach the index. With three Android ids and two iOS ids, 1 picks entry 1,
    // but 2 falls back to entry 0 on either platform. The test for at least 1 also rejects
    // negative numbers, whose cast to size_t would be huge.
    if (adUnitId >= 1 && index < androidIds.size() && index < iosIds.size())
        return InitializeAd(androidIds[index], iosIds[index], adReference, initializer,
                            managerField);
    BREVALT_LOG_WARNING(fmt::format("Invalid adUnitId: {0}. Using default ad unit ID 0 for {1}.",
                                    adUnitId, adType));
    return InitializeAd(androidIds[0], iosIds[0], adReference, initializer, managerField);
}

template <class Ad>
std::optional<std::string> AdUnitManager::InitializeAd(const std::string& androidAdUnitId,
                                                       const std::string& iosAdUnitId,
                                                       std::shared_ptr<Ad>& ad,
                                                       const AdFactory<Ad>& adFactory,
                                                       const char* managerField) {
    // On another platform, or with a blank id for this one, nothing is made and no failure is
    // reported; the ad reference stays as it was.
    const auto platform = engine::Application::platform();
    std::string id;
    if (platform == engine::RuntimePlatform::Android && !androidAdUnitId.empty())
        id = androidAdUnitId;
    else if (platform == engine::RuntimePlatform::IPhonePlayer && !iosAdUnitId.empty())
        id = iosAdUnitId;
    else
        return std::nullopt;
    if (!adFactory)
        return std::string(managerField) + " is not set";
    // If the factory throws, the assignment does not happen and CreateAdObjects turns the
    // exception into the failure text.
    ad = adFactory(id);
    return std::nullopt;
}

void AdUnitManager::RetryAdsInitialization(bool isConnected) {
    if (!isConnected)
        return;
    BREVALT_LOG_INFO("Internet connection established. Retrying ads initialization...");
    // The subscription is still active during this call, so a new failure cannot subscribe a
    // second time; dropping it afterwards limits the wait to one retry.
    InitializeAds();
    UnsubscribeRetry();
}

void AdUnitManager::UnsubscribeRetry() {
    retrySubscription.Reset();
}

void AdUnitManager::ToggleBanner(bool show) {
    // Empty until creation succeeds, and it stays empty when the banner format was skipped, so a
    // toggle then only logs and is not remembered.
    if (!banner) {
        BREVALT_LOG_WARNING("Banner ads not initialized. Banner ads will not be toggled.");
        return;
    }
    if (show)
        banner->ShowAd();
    else
        banner->HideAd();
}

template <class Ad>
void AdUnitManager::CycleAdQueue(std::deque<std::shared_ptr<Ad>>& queue,
                                 const std::function<void(Ad&)>& adAction) {
    if (queue.empty())
        return;
    auto head = queue.front();
    queue.pop_front();
    queue.push_back(head);
    if (adAction && head)
        adAction(*head);
}

}  // namespace Brevalt::SDK
