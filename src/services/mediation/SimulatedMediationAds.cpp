/*
 * Creates the simulated ad objects and keeps track of the ones a drive command can reach. Each
 * create call is logged, refused while the device is offline, and otherwise answered with a new
 * object. The shown table remembers, by format, the ad last passed to SetShown; the one-at-a-time
 * check and the drive commands both look there. The detail helpers turn the current device's
 * profile and state into ad info, load outcomes and impression data.
 */
#include "services/mediation/SimulatedMediationAds.h"

#include <stdexcept>

#include "services/ServiceCallLog.h"
#include "services/SimulatedDevice.h"
#include "services/mediation/SimulatedAds_internal.h"
#include "services/mediation/SimulatedBannerAd.h"
#include "services/mediation/SimulatedFullscreenAd.h"
#include "services/mediation/SimulatedMediationService.h"

namespace services {

namespace detail {

const AdFormatProfile& Profile(AdFormat format) {
    return SimulatedDevice::Current().profile().Ad(AdFormatName(format));
}

AdInfo MakeInfo(AdFormat format, const std::string& adUnitId) {
    const auto& profile = Profile(format);
    return AdInfo{adUnitId, AdFormatName(format), profile.network, profile.revenue};
}

// Connectivity is tested before fill, so an offline device reports the connection error even for a
// format that would not fill. An empty result means the load succeeds.
std::optional<AdError> LoadOutcome(AdFormat format) {
    auto& device = SimulatedDevice::Current();
    if (!device.networkReachable())
        return AdError{SimulatedMediationAds::NO_CONNECTION_CODE, "No internet connection"};
    if (!device.adsFill(AdFormatName(format)))
        return AdError{SimulatedMediationAds::NO_FILL_CODE, "No fill"};
    return std::nullopt;
}

// Without a simulated mediation service in use, the impression is dropped silently.
void ReportImpression(const AdInfo& info, const std::optional<std::string>& placement) {
    auto* mediation = SimulatedMediationService::Current();
    if (!mediation)
        return;
    ImpressionData data;
    data.revenue = info.revenue;
    data.adNetwork = info.adNetwork;
    // Impression data names rewarded ads differently from AdInfo: "rewarded" becomes
    // "rewarded_video", while other formats pass unchanged.
    data.adFormat = info.adFormat == "rewarded" ? "rewarded_video" : info.adFormat;
    data.placement = placement.value_or("");
    data.adUnitId = info.adUnitId;
    mediation->DeliverImpressionData(data);
}

}  // namespace detail

void SimulatedMediationAds::RequireConnection(AdFormat format) const {
    if (!SimulatedDevice::Current().networkReachable())
        throw std::runtime_error(std::string("cannot create the ") + AdFormatName(format) +
                                 " ad object without an internet connection");
}

std::shared_ptr<InterstitialAd> SimulatedMediationAds::CreateInterstitial(
    const std::string& adUnitId) {
    // Logged before the connection check, so a refused creation still appears in the log.
    ServiceCallLog::Call("mediation", "create",
                         {{"format", "interstitial"}, {"adUnitId", adUnitId}});
    RequireConnection(AdFormat::Interstitial);
    // The ad gets a weak pointer and so does not keep the network alive; the network must itself
    // be owned by a shared_ptr for that pointer to lock.
    return std::make_shared<SimulatedInterstitialAd>(adUnitId, weak_from_this());
}

std::shared_ptr<RewardedAd> SimulatedMediationAds::CreateRewarded(const std::string& adUnitId) {
    ServiceCallLog::Call("mediation", "create", {{"format", "rewarded"}, {"adUnitId", adUnitId}});
    RequireConnection(AdFormat::Rewarded);
    return std::make_shared<SimulatedRewardedAd>(adUnitId, weak_from_this());
}

std::shared_ptr<BannerAd> SimulatedMediationAds::CreateBanner(const std::string& adUnitId,
                                                              const BannerConfig& config) {
    ServiceCallLog::Call(
        "mediation", "create",
        {{"format", "banner"},
         {"adUnitId", adUnitId},
         {"size",
          {{"standard", config.size.standard},
           {"width", config.size.width},
           {"height", config.size.height}}},
         {"position", BannerPositionName(config.position)},
         {"placement", config.placement ? nlohmann::json(*config.placement) : nlohmann::json()},
         {"displayOnLoad", config.displayOnLoad},
         {"respectSafeArea", config.respectSafeArea}});
    RequireConnection(AdFormat::Banner);
    auto banner = std::make_shared<SimulatedBannerAd>(adUnitId, config);
    // A banner can be driven as soon as it is made, whereas the full-screen creators register
    // nothing. A newer banner takes the slot of the earlier one.
    SetShown(AdFormat::Banner, banner);
    return banner;
}

void SimulatedMediationAds::SetShown(AdFormat format, std::weak_ptr<SimulatedAdControl> ad) {
    // The format's numeric value is the index, so it must stay below the array's size of 3.
    shown[static_cast<size_t>(format)] = std::move(ad);
}

bool SimulatedMediationAds::FullscreenAdShowing() const {
    // An ad object can outlive its show, so a live pointer is not enough and the ad is asked
    // whether it is still showing. Banners do not count.
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded})
        if (auto ad = shown[static_cast<size_t>(format)].lock(); ad && ad->showing())
            return true;
    return false;
}

std::optional<std::string> SimulatedMediationAds::DriveShownAd(AdFormat format, AdDrive action) {
    // The slot is weak, so one never filled and one whose ad has been freed both end in the
    // message below.
    auto ad = shown[static_cast<size_t>(format)].lock();
    if (!ad)
        return format == AdFormat::Banner
                   ? std::string("no banner has been created")
                   : std::string("no ") + AdFormatName(format) + " ad is being shown";
    return ad->Drive(action);
}

// Casts across from one base of the object to another at run time; a null ad gives null.
const SimulatedAdControl* SimulatedMediationAds::Control(const FullscreenAd* ad) {
    return dynamic_cast<const SimulatedAdControl*>(ad);
}

const SimulatedAdControl* SimulatedMediationAds::Control(const BannerAd* ad) {
    return dynamic_cast<const SimulatedAdControl*>(ad);
}

}  // namespace services
