#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "sdk/events/AdEventTypes.h"

namespace services {
struct AttributionEvent;
}

namespace Brevalt::SDK {

// Turns the SDK's named occurrences into attribution-service events and tracks them.
// Every event gets a fresh callback id (a random GUID as 36 lowercase characters), almost
// every one a deduplication id "{name}_{unix seconds}_{guid}" with that same GUID, and the
// partner parameter "name" followed by the operation's own, in order. Numbers in
// parameters never depend on the locale. Only the event fan-out calls it; it keeps no state.
class BrevaltAttributionEvents : public engine::Component {
  public:
    // Ordered text pairs; absent (nullopt) and empty differ only in name.
    using PartnerParameters = std::vector<std::pair<std::string, std::string>>;

    // Ad clicks (interstitial, rewarded) and rewards; every other pair sends nothing.
    void SendAdEvent(AdAction adAction, AdType adType, const std::string& adProvider,
                     const std::string& adReason, int64_t duration);
    void LevelStarted(const std::string& levelName);
    void LevelCompleted(const std::string& levelName);
    void LevelCompletedLtv(const std::string& levelName, const std::string& token,
                           float completionTime, float rewardedCount, float interstitialCount,
                           double revenue);
    void AdImpressionsInterval(const std::string& token, int32_t interval, double revenue);
    void SendFirstActivationEvent(const std::string& token);
    void LevelCompletedTheme(const std::string& themeName, const std::string& token);
    // Refuses an empty token with a warning.
    void SendData(const std::string& token, const std::string& eventName,
                  const std::optional<PartnerParameters>& partnerParameters);

  private:
    void LevelComplete(const std::string& token, const std::string& levelName);
    void InstantiateEvent(const std::string& token, const std::string& name, bool deduplicate,
                          const std::optional<PartnerParameters>& partnerParameters);
    static std::optional<std::string> GetAdEventToken(AdAction adAction, AdType adType);
    static services::AttributionEvent InstantiateNewEvent(
        const std::string& token, const std::string& name, bool deduplicate,
        const std::optional<PartnerParameters>& partnerParameters);
};

}  // namespace Brevalt::SDK
