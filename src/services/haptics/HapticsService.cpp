/*
 * Keeps the shared slot for the haptics service and routes lookup and replacement through it.
 */
#include "services/haptics/HapticsService.h"

#include "services/ServiceSlot.h"
#include "services/haptics/SimulatedHapticsService.h"

namespace services {

namespace {
ServiceSlot<HapticsService, SimulatedHapticsService>& Slot() {
    static ServiceSlot<HapticsService, SimulatedHapticsService> slot;
    return slot;
}
}  // namespace

HapticsService& HapticsService::Current() {
    return Slot().Get();
}

void HapticsService::Install(std::shared_ptr<HapticsService> service) {
    Slot().Install(std::move(service));
}

// Needs the slot itself, which is local to this file, so it is defined here.
SimulatedHapticsService* SimulatedHapticsService::Current() {
    return Slot().GetSimulated();
}

}  // namespace services
