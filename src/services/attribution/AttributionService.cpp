/*
 * Keeps the one slot through which the attribution service is looked up and replaced.
 */
#include "services/attribution/AttributionService.h"

#include "services/ServiceSlot.h"
#include "services/attribution/SimulatedAttributionService.h"

namespace services {

namespace {
ServiceSlot<AttributionService, SimulatedAttributionService>& Slot() {
    static ServiceSlot<AttributionService, SimulatedAttributionService> slot;
    return slot;
}
}  // namespace

AttributionService& AttributionService::Current() {
    return Slot().Get();
}

void AttributionService::Install(std::shared_ptr<AttributionService> service) {
    Slot().Install(std::move(service));
}

// Defined here because Slot() has internal linkage and cannot be reached from the simulated
// service's own source file.
SimulatedAttributionService* SimulatedAttributionService::Current() {
    return Slot().GetSimulated();
}

}  // namespace services
