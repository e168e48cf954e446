#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AliveToken.h"
#include "engine/Component.h"
#include "engine/Subscription.h"
#include "services/mediation/BannerAd.h"
#include "services/mediation/InterstitialAd.h"
#include "services/mediation/RewardedAd.h"

namespace Brevalt::SDK {

class BannerAdManager;
class InterstitialAdManager;
class RewardedAdManager;

// The single, scene-surviving maker of the app's three ad objects. When the mediation
// start-up succeeds, InitializeAds picks one entry of each format's id lists by the launch
// counter "adUnitId" in the save store (a fresh installation reads 0, 0, 1, 2, ...; any
// value outside 1 <= id < the shorter list's length uses entry 0, with a warning), takes the
// Android or iOS id by platform, and has the format's manager make and load the object. A
// format with an empty list is skipped. A failure stops the remaining formats; while
// offline one retry follows the next reconnection. It also switches the banner and hands
// out the current objects.
class AdUnitManager : public engine::Component {
  public:
    // Set only by the instance itself.
    static AdUnitManager* Instance;

    static constexpr const char* AD_UNIT_ID_KEY = "adUnitId";

    InterstitialAdManager* interstitialAdManager = nullptr;
    std::vector<std::string> interstitialAdUnitIdAndroid;
    std::vector<std::string> interstitialAdUnitIdIos;
    RewardedAdManager* rewardedAdManager = nullptr;
    std::vector<std::string> rewardedAdUnitIdAndroid;
    std::vector<std::string> rewardedAdUnitIdIos;
    BannerAdManager* bannerAdManager = nullptr;
    std::vector<std::string> bannerAdUnitIdAndroid;
    std::vector<std::string> bannerAdUnitIdIos;

    void InitializeAds();
    void ToggleBanner(bool show);
    // None before creation.
    const std::shared_ptr<services::InterstitialAd>& GetCurrentInterstitialAd() const {
        return interstitial;
    }
    const std::shared_ptr<services::RewardedAd>& GetCurrentRewardedAd() const { return rewarded; }
    const std::shared_ptr<services::BannerAd>& GetCurrentBannerAd() const { return banner; }
    // Whether a failed creation waits for the next reconnection.
    bool RetryPending() const { return retrySubscription.Active(); }

    void Awake() override;
    void OnDestroy() override;

  private:
    template <class Ad>
    using AdFactory = std::function<std::shared_ptr<Ad>(const std::string&)>;

    int32_t GetAdUnitId();
    // The three formats in order; why the sequence stopped, if it did (the formats made
    // before keep their objects).
    std::optional<std::string> CreateAdObjects(int32_t adUnitId);
    // An empty initializer stands for the format's manager not being wired (managerField
    // names it), which fails once an id is chosen for the platform.
    template <class Ad>
    std::optional<std::string> TryInitializeAd(const std::vector<std::string>& androidIds,
                                               const std::vector<std::string>& iosIds,
                                               int32_t adUnitId, std::shared_ptr<Ad>& adReference,
                                               const AdFactory<Ad>& initializer,
                                               const std::string& adType, const char* managerField);
    template <class Ad>
    std::optional<std::string> InitializeAd(const std::string& androidAdUnitId,
                                            const std::string& iosAdUnitId, std::shared_ptr<Ad>& ad,
                                            const AdFactory<Ad>& adFactory,
                                            const char* managerField);
    void RetryAdsInitialization(bool isConnected);
    void UnsubscribeRetry();
    template <class Ad>
    static void CycleAdQueue(std::deque<std::shared_ptr<Ad>>& queue,
                             const std::function<void(Ad&)>& adAction);

    std::shared_ptr<services::InterstitialAd> interstitial;
    std::shared_ptr<services::RewardedAd> rewarded;
    std::shared_ptr<services::BannerAd> banner;
    engine::Subscription retrySubscription;
    engine::AliveToken alive;
};

}  // namespace Brevalt::SDK
