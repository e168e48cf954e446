#pragma once

#include <memory>

namespace services {

enum class Reachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

// The platform's network reachability: whether the device has mobile data or a local
// network. It says nothing about reaching any server.
class NetworkReachability {
  public:
    virtual ~NetworkReachability() = default;
    virtual Reachability InternetReachability() = 0;

    // The installed source, else the simulated device's reachability.
    static NetworkReachability& Current();
    static void Install(std::shared_ptr<NetworkReachability> source);
};

}  // namespace services
