#pragma once

#include "services/network/NetworkReachability.h"

namespace services {

// The simulated device's reachability: a local network while it is online, none otherwise.
class SimulatedNetworkReachability : public NetworkReachability {
  public:
    Reachability InternetReachability() override;
};

}  // namespace services
