#pragma once

#include <optional>
#include <vector>

#include "services/attribution/AttributionService.h"

namespace services {

// The attribution service of the simulated device. It keeps its configuration and the
// most recent events and ad-revenue records it received (RecentHistory.h), in order, and
// appends each event and record to the outbox's "attribution" file as it would send them.
// Events tracked before the start are kept and written too (the real service holds them
// until it starts).
class SimulatedAttributionService : public AttributionService {
  public:
    void Start(const AttributionConfig& config) override;
    bool IsStarted() const override { return startedWith.has_value(); }
    void TrackEvent(const AttributionEvent& event) override;
    void TrackAdRevenue(const AttributionAdRevenue& adRevenue) override;

    const std::optional<AttributionConfig>& config() const { return startedWith; }
    const std::vector<AttributionEvent>& events() const { return trackedEvents; }
    const std::vector<AttributionAdRevenue>& adRevenues() const { return trackedRevenues; }

    // The simulated service in use, or null when another one is installed.
    static SimulatedAttributionService* Current();

  private:
    std::optional<AttributionConfig> startedWith;
    std::vector<AttributionEvent> trackedEvents;
    std::vector<AttributionAdRevenue> trackedRevenues;
};

}  // namespace services
