/*
 * Keeps the one slot that the ad-object interface and its simulator share, so an installed
 * implementation is seen by both Current functions.
 */
#include "services/mediation/MediationAds.h"

#include "services/ServiceSlot.h"
#include "services/mediation/SimulatedMediationAds.h"

namespace services {

namespace {
ServiceSlot<MediationAds, SimulatedMediationAds>& Slot() {
    // Built on first use, so it does not depend on static initialisation order.
    static ServiceSlot<MediationAds, SimulatedMediationAds> slot;
    return slot;
}
}  // namespace

MediationAds& MediationAds::Current() {
    return Slot().Get();
}

void MediationAds::Install(std::shared_ptr<MediationAds> ads) {
    Slot().Install(std::move(ads));
}

SimulatedMediationAds* SimulatedMediationAds::Current() {
    return Slot().GetSimulated();
}

}  // namespace services
