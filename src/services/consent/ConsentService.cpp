/*
 * Keeps the shared slot for the consent service, through which callers look it up or replace it.
 */
#include "services/consent/ConsentService.h"

#include "services/ServiceSlot.h"
#include "services/consent/SimulatedConsentService.h"

namespace services {

namespace {
ServiceSlot<ConsentService, SimulatedConsentService>& Slot() {
    static ServiceSlot<ConsentService, SimulatedConsentService> slot;
    return slot;
}
}  // namespace

ConsentService& ConsentService::Current() {
    return Slot().Get();
}

void ConsentService::Install(std::shared_ptr<ConsentService> service) {
    Slot().Install(std::move(service));
}

// Lives beside Slot(), which is local to this file, and not with the class's other methods.
SimulatedConsentService* SimulatedConsentService::Current() {
    return Slot().GetSimulated();
}

}  // namespace services
