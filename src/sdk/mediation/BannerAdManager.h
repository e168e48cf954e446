#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <vector>

#include "engine/Component.h"
#include "engine/Subscription.h"
#include "services/mediation/BannerAd.h"

namespace Brevalt::SDK {

// Owns the banner: makes the mediation service's banner object at the bottom centre, in the
// standard size or bannerSizeWidth x bannerSizeHeight, when the ad unit manager asks, and
// loads it unless ads are switched off (it then shows itself once loaded). From its start
// it follows the ads switch: off hides the banner, on shows it. A failed load is retried at
// once. Banner events are only logged.
class BannerAdManager : public engine::Component {
  public:
    bool defaultBannerSize = true;
    int32_t bannerSizeWidth = 320;
    int32_t bannerSizeHeight = 50;

    // The creation function handed to the ad unit manager; throws when the mediation
    // service cannot make the object.
    std::shared_ptr<services::BannerAd> InitializeBanner(const std::string& bannerAdUnitId);

    void Start() override;

  private:
    void LoadBanner(std::shared_ptr<services::BannerAd> bannerAd);
    void OnAdsToggled(bool toggle);
    void HandleBannerEvents(services::BannerAd& bannerAd);

    void BannerOnAdLoadedEvent(const services::AdInfo& adInfo);
    void BannerOnAdLoadFailedEvent(const services::AdError& error);
    void BannerOnAdDisplayed(const services::AdInfo& adInfo);
    void BannerOnAdShowFailedEvent(const services::AdInfo& adInfo,
                                   const services::AdDisplayError& error);
    void BannerOnAdClickedEvent(const services::AdInfo& adInfo);

    engine::Subscription adsToggled;
    // Every banner object made keeps its listeners for as long as this manager lives.
    std::vector<engine::Subscription> bannerEvents;
};

}  // namespace Brevalt::SDK
