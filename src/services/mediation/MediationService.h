#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Event.h"

namespace services {

// What the mediation service reports back after a successful start.
struct MediationConfiguration {
    std::string appKey;
};

struct MediationInitError {
    int code = 0;
    std::string message;
};

// Revenue data of one ad impression, as the mediation service reports it.
struct ImpressionData {
    std::optional<double> revenue;  // USD
    std::string adNetwork;
    std::string adFormat;  // "interstitial", "rewarded_video", "banner"
    std::string placement;
    std::string adUnitId;
};

// The ad-mediation service's start-up surface: settings made before its start, the start
// itself with its two outcome notifications, pause handling and the impression-data
// notification. Ad objects (interstitial, rewarded, banner) are separate interfaces in
// their own files beside this one; they report impressions through the service.
// Notifications arrive on the main thread.
class MediationService {
  public:
    virtual ~MediationService() = default;

    virtual void TrackNetworkState(bool track) = 0;
    virtual void SetMetaData(const std::string& key, const std::string& value) = 0;
    virtual void SetConsent(bool consent) = 0;
    // No list of ad formats is given: the service starts all of them.
    virtual void Init(const std::string& appKey, const std::optional<std::string>& userId) = 0;
    virtual void SetPaused(bool paused) = 0;

    engine::Event<const MediationConfiguration&> onInitSuccess;
    engine::Event<const MediationInitError&> onInitFailed;
    engine::Event<const ImpressionData&> onImpressionDataReady;

    // The installed service, else the simulated one of the current device.
    static MediationService& Current();
    static void Install(std::shared_ptr<MediationService> service);
};

}  // namespace services
