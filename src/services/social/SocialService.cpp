/*
 * Keeps the process-wide social service in one slot, through which callers reach either the
 * service in use or, for simulator controls, its simulated form.
 */
#include "services/social/SocialService.h"

#include "services/ServiceSlot.h"
#include "services/social/SimulatedSocialService.h"

namespace services {

namespace {
ServiceSlot<SocialService, SimulatedSocialService>& Slot() {
    static ServiceSlot<SocialService, SimulatedSocialService> slot;
    return slot;
}
}  // namespace

SocialService& SocialService::Current() {
    return Slot().Get();
}

void SocialService::Install(std::shared_ptr<SocialService> service) {
    Slot().Install(std::move(service));
}

// Defined here because the slot is visible only inside this source file.
SimulatedSocialService* SimulatedSocialService::Current() {
    return Slot().GetSimulated();
}

}  // namespace services
