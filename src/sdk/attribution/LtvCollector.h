#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Subscription.h"

namespace BrevaltSDK::Ads {
class AdImpressionIntervalsManager;
}

namespace Brevalt::SDK {

// The player's lifetime-value counters: play time outside the loading scene (real time,
// over all runs), interstitials watched to their close, rewarded ads that granted their
// reward, and their revenue. The ad managers feed it, handing the totals to the impression
// intervals after every counted ad; the level timer asks it for each completed level's
// lifetime-value event, which exists only for the levels that have a token of their own
// (SendLtvEvent returns whether it sent one). Counters are saved to the save store at
// every change; play time at every scene load, pause and quit. A single instance
// survives scene loads.
class LtvCollector : public engine::Component {
  public:
    // Set only by the instance itself.
    static LtvCollector* Instance;

    BrevaltSDK::Ads::AdImpressionIntervalsManager* adImpressionIntervalsManager = nullptr;

    LtvCollector();
    ~LtvCollector() override;

    int32_t GetTotalRewardedAdsViewed() const { return totalViewedRewardedAds; }
    void IncrementInterstitialAdViewed();
    void IncrementRewardedAdViewed();
    // Called before the matching increment, so the totals handed on include this ad.
    void AddRevenue(double revenue);
    // True exactly when levelName (decimal, no leading zeros) has a token: the event is
    // then already sent. False, and nothing sent, for every other name.
    bool SendLtvEvent(const std::string& levelName);
    void TrackAdRevenue(double revenue, const std::string& networkName,
                        const std::string& adUnitIdentifier, const std::string& placement);

    float GetTimeFinished() const { return timeFinished; }
    int32_t GetTotalInterstitialAdsViewed() const { return totalViewedInterstitialAds; }
    double GetTotalRevenue() const { return totalRevenue; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    // Stops at the first stored value that does not read, and says why; the steps after it,
    // the scene-load subscription included, do not run.
    std::optional<std::string> Load();
    void SendImpressionsEvent();
    bool TryGetLevelToken(const std::string& fakeLevel, std::string& levelCompleteToken) const;
    void SaveTimeFinished();
    bool IsLoadScene() const;

    float timeFinished = 0;
    bool timeLoaded = false;
    int32_t totalViewedInterstitialAds = 0;
    int32_t totalViewedRewardedAds = 0;
    double totalRevenue = 0;
    const std::map<std::string, std::string> levelCompleteTokenLookup;
    engine::Subscription sceneLoadedSubscription;
    bool isInstance = false;
};

}  // namespace Brevalt::SDK
