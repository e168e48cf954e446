/*
 * Builds a banner for each request, connects its event handlers and starts its first load. The
 * manager keeps no pointer to the banner: InitializeBanner hands it to the caller, and later steps
 * ask AdUnitManager for the current one. Start connects the ads switch, so later changes of it
 * reach the banner through OnAdsToggled, while InitializeBanner reads the switch itself to decide
 * about the first load.
 */
#include "sdk/mediation/BannerAdManager.h"

#include "sdk/Logger.h"
#include "sdk/WiringCheck.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/mediation/AdUnitManager.h"
#include "services/mediation/MediationAds.h"

namespace Brevalt::SDK {

using BrevaltSDK::Ads::AdsManager;

void BannerAdManager::Start() {
    if (RequireWired(AdsManager::Instance != nullptr, "AdsManager.Instance", __func__, __FILE__))
        adsToggled = AdsManager::Instance->OnAdsToggled.Subscribe(
            [this](bool toggle) { OnAdsToggled(toggle); });
}

// Goes through AdUnitManager because no banner is held here; while there is no such manager, the
// change is dropped.
void BannerAdManager::OnAdsToggled(bool toggle) {
    if (AdUnitManager::Instance)
        AdUnitManager::Instance->ToggleBanner(toggle);
}

std::shared_ptr<services::BannerAd> BannerAdManager::InitializeBanner(
    const std::string& bannerAdUnitId) {
    BREVALT_LOG_INFO("Initializing banner ads");
    services::BannerConfig config;
    std::string message;
    if (defaultBannerSize) {
        config.size = services::BannerSize::Standard();
        message = "Banner ads initialized with default size";
    } else {
        // With defaultBannerSize off and both size fields left at their defaults, this asks for
        // 320 x 50.
        config.size = services::BannerSize::Custom(bannerSizeWidth, bannerSizeHeight);
        message = "Banner ads initialized with custom size";
    }
    config.position = services::BannerPosition::BottomCenter;
    config.placement = std::nullopt;
    config.displayOnLoad = true;
    config.respectSafeArea = false;
    auto banner = services::MediationAds::Current().CreateBanner(bannerAdUnitId, config);
    BREVALT_LOG_INFO(message);
    // Listeners are attached before the load starts, so the result of the first load is seen too.
    HandleBannerEvents(*banner);
    // With ads disabled the banner is still returned with its listeners, just not loaded. Without
    // an AdsManager the load goes ahead.
    if (AdsManager::Instance && AdsManager::Instance->ADS_DISABLED) {
        BREVALT_LOG_INFO("ads disabled, banner ads will not be loaded");
    } else {
        BREVALT_LOG_INFO("Loading banner ads");
        // Passed explicitly because the banner has not been returned yet, so a lookup through
        // AdUnitManager could not be relied on to find it.
        LoadBanner(banner);
    }
    return banner;
}

// A null argument stands for the ad unit manager's current banner. The pointer is taken by value,
// so filling it in here leaves the caller's own pointer alone.
void BannerAdManager::LoadBanner(std::shared_ptr<services::BannerAd> bannerAd) {
    if (!bannerAd && AdUnitManager::Instance)
        bannerAd = AdUnitManager::Instance->GetCurrentBannerAd();
    if (!bannerAd) {
        BREVALT_LOG_WARNING("Banner ads not initialized. Banner ads will not be loaded.");
        return;
    }
    BREVALT_LOG_INFO("Loading banner ads");
    bannerAd->LoadAd();
}

void BannerAdManager::HandleBannerEvents(services::BannerAd& banner) {
    using services::AdDisplayError;
    using services::AdError;
    using services::AdInfo;
    BREVALT_LOG_INFO("Handling banner events");
    bannerEvents.push_back(
        banner.OnAdLoaded.Subscribe([this](const AdInfo& i) { BannerOnAdLoadedEvent(i); }));
    bannerEvents.push_back(banner.OnAdLoadFailed.Subscribe(
        [this](const AdError& e) { BannerOnAdLoadFailedEvent(e); }));
    bannerEvents.push_back(
        banner.OnAdDisplayed.Subscribe([this](const AdInfo& i) { BannerOnAdDisplayed(i); }));
    bannerEvents.push_back(banner.OnAdDisplayFailed.Subscribe(
        [this](const AdInfo& i, const AdDisplayError& e) { BannerOnAdShowFailedEvent(i, e); }));
    bannerEvents.push_back(
        banner.OnAdClicked.Subscribe([this](const AdInfo& i) { BannerOnAdClickedEvent(i); }));
}

void BannerAdManager::BannerOnAdLoadedEvent(const services::AdInfo& adInfo) {
    BREVALT_LOG_INFO("Banner Ad Loaded: " + adInfo.ToString());
}

void BannerAdManager::BannerOnAdDisplayed(const services::AdInfo& adInfo) {
    BREVALT_LOG_INFO("Banner Ad Displayed: " + adInfo.ToString());
}

void BannerAdManager::BannerOnAdClickedEvent(const services::AdInfo& adInfo) {
    BREVALT_LOG_INFO("Banner Ad Clicked: " + adInfo.ToString());
}

void BannerAdManager::BannerOnAdLoadFailedEvent(const services::AdError& error) {
    BREVALT_LOG_INFO("Banner Ad Load Failed: " + error.message);
    // Null makes LoadBanner look up the current banner, so the retry goes to whichever banner is
    // current by then.
    LoadBanner(nullptr);
}

void BannerAdManager::BannerOnAdShowFailedEvent(const services::AdInfo&,
                                                const services::AdDisplayError& error) {
    BREVALT_LOG_INFO("Banner Ad Show Failed: " + std::to_string(error.error.code) + " - " +
                     error.error.message);
}

}  // namespace Brevalt::SDK
