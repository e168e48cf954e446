#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/analytics/AnalyticsService.h"

namespace services {

// The game-analytics service of the simulated device. It keeps the most recent events it
// received (RecentHistory.h), in order, as the JSON of its call ({"op":..., and the values
// passed}), and appends each to the outbox's "analytics" file. The remote configuration is
// the device profile's values; it arrives the profile's delay after Initialize (never for a
// negative delay), raising the ready notification and then the update notification. The
// runner's controls can change a value, announce readiness and announce an update at any
// time.
class SimulatedAnalyticsService : public AnalyticsService,
                                  public std::enable_shared_from_this<SimulatedAnalyticsService> {
  public:
    SimulatedAnalyticsService();

    void Initialize() override;
    bool IsInitialized() const override { return initialized; }

    void NewAdEvent(AnalyticsAdAction action, AnalyticsAdType type,
                    const std::optional<std::string>& sdkName,
                    const std::optional<std::string>& placement, long long duration) override;
    void NewDesignEvent(const std::optional<std::string>& eventId) override;
    void NewDesignEvent(const std::optional<std::string>& eventId, float value) override;
    void NewDesignEvent(const std::optional<std::string>& eventId, const CustomFields& customFields,
                        bool mergeFields) override;
    void NewProgressionEvent(AnalyticsProgressionStatus status,
                             const std::optional<std::string>& progression01) override;
    void NewProgressionEvent(AnalyticsProgressionStatus status,
                             const std::optional<std::string>& progression01,
                             const std::optional<std::string>& progression02) override;

    bool IsRemoteConfigsReady() override;
    std::optional<std::string> GetRemoteConfigsValueAsString(const std::string& key) override;

    // Controls of the simulated service. A value set takes effect at once; readiness and
    // updates are delivered as notifications in the next frame.
    void SetRemoteConfigValue(const std::string& key, const std::string& value);
    void AnnounceReady();
    // Also makes the configuration ready first when it was not.
    void AnnounceUpdate();

    bool remoteConfigsReady() const { return ready; }
    const std::vector<nlohmann::json>& events() const { return receivedEvents; }

    // The simulated service in use, or null when another one is installed.
    static SimulatedAnalyticsService* Current();

  private:
    void Receive(const std::string& op, nlohmann::json args);
    void BecomeReady();
    void RaiseUpdated();

    bool initialized = false;
    bool ready = false;
    std::map<std::string, std::string> values;
    std::vector<nlohmann::json> receivedEvents;
};

}  // namespace services
