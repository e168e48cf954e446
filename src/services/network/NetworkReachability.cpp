/*
 * Routes reachability queries to one process-wide slot, which holds the installed source or falls
 * back to the simulated one.
 */
#include "services/network/NetworkReachability.h"

#include "services/ServiceSlot.h"
#include "services/network/SimulatedNetworkReachability.h"

namespace services {

namespace {
ServiceSlot<NetworkReachability, SimulatedNetworkReachability>& Slot() {
    // Built on first use, so calls made during static initialization of other files still find it.
    static ServiceSlot<NetworkReachability, SimulatedNetworkReachability> slot;
    return slot;
}
}  // namespace

NetworkReachability& NetworkReachability::Current() {
    return Slot().Get();
}

void NetworkReachability::Install(std::shared_ptr<NetworkReachability> source) {
    Slot().Install(std::move(source));
}

}  // namespace services
