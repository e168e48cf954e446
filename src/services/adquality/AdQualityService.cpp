/*
 * Connects the ad-quality interface's static functions to one process-wide slot shared by all
 * callers.
 */
#include "services/adquality/AdQualityService.h"

#include "services/ServiceSlot.h"
#include "services/adquality/SimulatedAdQualityService.h"

namespace services {

namespace {
ServiceSlot<AdQualityService, SimulatedAdQualityService>& Slot() {
    static ServiceSlot<AdQualityService, SimulatedAdQualityService> slot;
    return slot;
}
}  // namespace

AdQualityService& AdQualityService::Current() {
    return Slot().Get();
}

// Passing null drops the installed service, and Current goes back to the simulated one.
void AdQualityService::Install(std::shared_ptr<AdQualityService> service) {
    Slot().Install(std::move(service));
}

}  // namespace services
