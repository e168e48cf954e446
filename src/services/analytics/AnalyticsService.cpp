/*
 * Connects the analytics interface's static functions, and the simulated service's own accessor,
 * to one process-wide slot.
 */
#include "services/analytics/AnalyticsService.h"

#include "services/ServiceSlot.h"
#include "services/analytics/SimulatedAnalyticsService.h"

namespace services {

namespace {
ServiceSlot<AnalyticsService, SimulatedAnalyticsService>& Slot() {
    static ServiceSlot<AnalyticsService, SimulatedAnalyticsService> slot;
    return slot;
}
}  // namespace

AnalyticsService& AnalyticsService::Current() {
    return Slot().Get();
}

void AnalyticsService::Install(std::shared_ptr<AnalyticsService> service) {
    Slot().Install(std::move(service));
}

// Defined here because Slot is local to this file. Returns null while a different implementation
// is installed, so callers must check.
SimulatedAnalyticsService* SimulatedAnalyticsService::Current() {
    return Slot().GetSimulated();
}

}  // namespace services
