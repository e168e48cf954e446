/*
 * Derives reachability from the simulated device on every call, caching nothing; the carrier
 * network value is never returned.
 */
#include "services/network/SimulatedNetworkReachability.h"

#include "services/SimulatedDevice.h"

namespace services {

Reachability SimulatedNetworkReachability::InternetReachability() {
    return SimulatedDevice::Current().networkReachable()
               ? Reachability::ReachableViaLocalAreaNetwork
               : Reachability::NotReachable;
}

}  // namespace services
