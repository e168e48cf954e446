#pragma once

#include <memory>
#include <string>

#include "services/mediation/BannerAd.h"
#include "services/mediation/InterstitialAd.h"
#include "services/mediation/RewardedAd.h"

namespace services {

// The ad-object part of the mediation service: it makes the interstitial, rewarded and
// banner objects for ad unit ids. Making an object may throw (std::runtime_error) when the
// service cannot make it, for example without a network connection.
class MediationAds {
  public:
    virtual ~MediationAds() = default;

    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<BannerAd> CreateBanner(const std::string& adUnitId,
                                                   const BannerConfig& config) = 0;

    // The installed implementation, else the simulated one of the current device.
    static MediationAds& Current();
    static void Install(std::shared_ptr<MediationAds> ads);
};

}  // namespace services
