#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "services/mediation/MediationAds.h"
#include "services/mediation/SimulatedAdControl.h"

namespace services {

// The ad network of the simulated device. Its objects follow the profile of their format:
// a load answers after loadDelay seconds (real time) with an ad when the device is online
// and the format fills (SimulatedDevice::adsFill); a shown ad is displayed in the next
// frame, reports its revenue as impression data, is clicked halfway when the profile says
// so, and ends after showLength seconds (a rewarded ad with its reward first when the user
// watches to it, then its close). Only one full-screen ad shows at a time. A show that
// fails leaves the loaded ad in place. Objects cannot be made while the device is offline.
// Every call and notification is reported.
class SimulatedMediationAds : public MediationAds,
                              public std::enable_shared_from_this<SimulatedMediationAds> {
  public:
    static constexpr int NO_FILL_CODE = 509;
    static constexpr int NOT_READY_CODE = 510;
    static constexpr int SHOW_FAILED_CODE = 511;
    static constexpr int ANOTHER_AD_SHOWING_CODE = 512;
    static constexpr int NO_CONNECTION_CODE = 520;

    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;
    std::shared_ptr<BannerAd> CreateBanner(const std::string& adUnitId,
                                           const BannerConfig& config) override;

    // The runner's `ad FORMAT ACTION`: acts on the full-screen ad of that format now being
    // shown, or on the latest banner.
    std::optional<std::string> DriveShownAd(AdFormat format, AdDrive action);

    // The simulator's view of one of its objects; null for objects made elsewhere.
    static const SimulatedAdControl* Control(const FullscreenAd* ad);
    static const SimulatedAdControl* Control(const BannerAd* ad);

    // The latest full-screen ad shown of a format, and the latest banner.
    void SetShown(AdFormat format, std::weak_ptr<SimulatedAdControl> ad);
    // One full-screen ad at a time: a show while another is on screen fails.
    bool FullscreenAdShowing() const;

    // The simulated network in use, or null when another implementation is installed.
    static SimulatedMediationAds* Current();

  private:
    void RequireConnection(AdFormat format) const;

    std::array<std::weak_ptr<SimulatedAdControl>, 3> shown;
};

}  // namespace services
