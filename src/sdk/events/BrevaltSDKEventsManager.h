#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "sdk/attribution/BrevaltAttributionEvents.h"
#include "sdk/events/AdEventTypes.h"

namespace Brevalt::SDK {

// The one door through which the game and the SDK report events. Each send fans one
// occurrence out at once to the analytics service (first) and, through
// BrevaltAttributionEvents, to the attribution service; each half runs only while its flag
// is set. A single instance survives scene loads: one created while another is the
// instance destroys its own object. Instance() finds or creates it on first use; an
// instance made that way has no attribution component, so it sends analytics only.
class BrevaltSDKEventsManager : public engine::Component {
  public:
    using PartnerParameters = BrevaltAttributionEvents::PartnerParameters;

    bool sendAnalyticsEvents = true;
    bool sendAttributionEvents = true;
    BrevaltAttributionEvents* attributionEvents = nullptr;

    // Never null while a World exists.
    static BrevaltSDKEventsManager* Instance();

    void SendAdEvents(AdAction adAction, AdType adType, const std::string& adProvider,
                      const std::string& adReason, int64_t duration);
    void SendDataEvents(const std::string& attributionToken, const std::string& eventName,
                        const std::optional<PartnerParameters>& partnerParameters);
    void SendLevelStartEvents(const std::string& levelName);
    void SendLevelCompleteEvents(const std::string& levelName);
    void SendLevelCompleteLtvEvent(const std::string& levelName,
                                   const std::string& levelCompleteEventToken, float completionTime,
                                   float rewardedCount, float interstitialCount, double revenue);
    void SendLevelCompleteThemeEvent(const std::string& themeName,
                                     const std::string& themeEventToken);
    void SendFirstActivationEvent(const std::string& firstActivationToken);
    void SendAdImpressionsIntervalEvent(const std::string& impressionsIntervalToken,
                                        int32_t interval, double revenue);
    void SendLevelFailEvents(const std::string& levelName);

    ~BrevaltSDKEventsManager() override;
    void Awake() override;
    void OnDestroy() override;

  private:
    static void SendAnalyticsAdEvent(AdAction adAction, AdType adType,
                                     const std::string& adProvider, const std::string& adReason,
                                     int64_t duration);
    static void SendAnalyticsThemeEvent(ProgressionStatus status, const std::string& themeName);
    static void SendAnalyticsImpressionsIntervalEvent(int32_t interval, double revenue);
    // The attribution half's receiver; warns once when there is none.
    BrevaltAttributionEvents* Attribution();

    bool missingAttributionReported = false;

    static BrevaltSDKEventsManager* _instance;
};

}  // namespace Brevalt::SDK
