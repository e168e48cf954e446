#include "sdk/mediation/AdUnitManager.h"

#include <fmt/format.h>

#include <stdexcept>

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

template <class Manager>
Manager& Require(Manager* manager, const char* field) {
    if (!manager)
        throw std::runtime_error(std::string(field) + " is not set");
    return *manager;
}

}  // namespace

void AdUnitManager::Awake() {
    if (Instance && Instance != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    BrevaltSDKMediationManager::SetAdUnitInitializer(lifetime.Bind([] {
        if (Instance)
            Instance->InitializeAds();
    }));
}

void AdUnitManager::OnDestroy() {
    if (Instance != this)
        return;
    UnsubscribeRetry();
    BrevaltSDKMediationManager::SetAdUnitInitializer(nullptr);
    Instance = nullptr;
}

int32_t AdUnitManager::GetAdUnitId() {
    using vaultkeep::Vaultkeep;
    if (!Vaultkeep::HasKey(AD_UNIT_ID_KEY)) {
        Vaultkeep::SetInt(AD_UNIT_ID_KEY, 0);
        Vaultkeep::Save();
        BREVALT_LOG_INFO("Ad unit ID not found in PlatformPrefs. Initializing to 0.");
        return 0;
    }
    const int32_t stored = Vaultkeep::GetInt(AD_UNIT_ID_KEY, 0);
    Vaultkeep::SetInt(AD_UNIT_ID_KEY, stored + 1);
    Vaultkeep::Save();
    BREVALT_LOG_INFO("Ad unit ID found in PlatformPrefs. Using it for ad initialization.");
    return stored;
}

void AdUnitManager::InitializeAds() {
    const int32_t id = GetAdUnitId();
    try {
        TryInitializeAd<services::InterstitialAd>(
            interstitialAdUnitIdAndroid, interstitialAdUnitIdIos, id, interstitial,
            [this](const std::string& unit) {
                return Require(interstitialAdManager, "interstitialAdManager")
                    .InitializeInterstitial(unit);
            },
            "interstitial");
        TryInitializeAd<services::RewardedAd>(
            rewardedAdUnitIdAndroid, rewardedAdUnitIdIos, id, rewarded,
            [this](const std::string& unit) {
                return Require(rewardedAdManager, "rewardedAdManager").InitializeRewarded(unit);
            },
            "rewarded");
        TryInitializeAd<services::BannerAd>(
            bannerAdUnitIdAndroid, bannerAdUnitIdIos, id, banner,
            [this](const std::string& unit) {
                return Require(bannerAdManager, "bannerAdManager").InitializeBanner(unit);
            },
            "banner");
        BREVALT_LOG_INFO("Ads initialized");
    } catch (const std::exception& e) {
        BREVALT_LOG_ERROR(std::string("Ads initialization failed: ") + e.what());
        if (InternetManager::Instance && InternetManager::Instance->GetIsConnected())
            return;
        BREVALT_LOG_INFO("Waiting for internet connection to initialize ads...");
        // Without a watchdog no reconnection is ever reported.
        if (InternetManager::Instance && !retrySubscription)
            retrySubscription = InternetManager::Instance->OnConnectionStatusChanged.Subscribe(
                lifetime.Bind([this](bool connected) { RetryAdsInitialization(connected); }));
    }
}

template <class Ad>
void AdUnitManager::TryInitializeAd(const std::vector<std::string>& androidIds,
                                    const std::vector<std::string>& iosIds, int32_t adUnitId,
                                    std::shared_ptr<Ad>& adReference,
                                    const AdFactory<Ad>& initializer, const std::string& adType) {
    if (androidIds.empty() || iosIds.empty()) {
        BREVALT_LOG_WARNING("No " + adType + " ad unit IDs provided. Skipping " + adType +
                            " ad initialization.");
        return;
    }
    const auto index = static_cast<size_t>(adUnitId);
    if (adUnitId >= 1 && index < androidIds.size() && index < iosIds.size()) {
        InitializeAd(androidIds[index], iosIds[index], adReference, initializer);
        return;
    }
    BREVALT_LOG_WARNING(fmt::format("Invalid adUnitId: {0}. Using default ad unit ID 0 for {1}.",
                                    adUnitId, adType));
    InitializeAd(androidIds[0], iosIds[0], adReference, initializer);
}

template <class Ad>
void AdUnitManager::InitializeAd(const std::string& androidAdUnitId, const std::string& iosAdUnitId,
                                 std::shared_ptr<Ad>& ad, const AdFactory<Ad>& adFactory) {
    const auto platform = engine::Application::platform();
    std::string id;
    if (platform == engine::RuntimePlatform::Android && !androidAdUnitId.empty())
        id = androidAdUnitId;
    else if (platform == engine::RuntimePlatform::IPhonePlayer && !iosAdUnitId.empty())
        id = iosAdUnitId;
    else
        return;
    ad = adFactory(id);
}

void AdUnitManager::RetryAdsInitialization(bool isConnected) {
    if (!isConnected)
        return;
    BREVALT_LOG_INFO("Internet connection established. Retrying ads initialization...");
    InitializeAds();
    UnsubscribeRetry();
}

void AdUnitManager::UnsubscribeRetry() {
    if (retrySubscription && InternetManager::Instance)
        InternetManager::Instance->OnConnectionStatusChanged.Unsubscribe(retrySubscription);
    retrySubscription = 0;
}

void AdUnitManager::ToggleBanner(bool show) {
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
