/*
 * Gives the start-up service its single slot: Install fills it, and the interface's and the
 * simulator's Current both read it, so their answers cannot drift apart.
 */
#include "services/mediation/MediationService.h"

#include "services/ServiceSlot.h"
#include "services/mediation/SimulatedMediationService.h"

namespace services {

namespace {
ServiceSlot<MediationService, SimulatedMediationService>& Slot() {
    // A function-local static is constructed once, at the first call, even when threads race.
    static ServiceSlot<MediationService, SimulatedMediationService> slot;
    return slot;
}
}  // namespace

MediationService& MediationService::Current() {
    return Slot().Get();
}

void MediationService::Install(std::shared_ptr<MediationService> service) {
    Slot().Install(std::move(service));
}

SimulatedMediationService* SimulatedMediationService::Current() {
    return Slot().GetSimulated();
}

}  // namespace services
