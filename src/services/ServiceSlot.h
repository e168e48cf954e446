#pragma once

#include <cstdint>
#include <memory>

#include "services/SimulatedDevice.h"

namespace services {

// The service an interface's static door hands out: the one installed, else a simulated
// one made for the current simulated device. Installing a new device gives a fresh
// simulated service, so no state (pending forms, subscriptions) leaks from one run or test
// into the next.
template <class Interface, class Simulated>
class ServiceSlot {
  public:
    Interface& Get() {
        if (installed)
            return *installed;
        return *CurrentSimulated();
    }
    void Install(std::shared_ptr<Interface> service) { installed = std::move(service); }
    // The simulated service in use, or null when another implementation is installed.
    Simulated* GetSimulated() {
        if (installed)
            return dynamic_cast<Simulated*>(installed.get());
        return CurrentSimulated().get();
    }

  private:
    const std::shared_ptr<Simulated>& CurrentSimulated() {
        const uint64_t device = SimulatedDevice::Current().serial();
        if (!simulated || simulatedFor != device) {
            simulated = std::make_shared<Simulated>();
            simulatedFor = device;
        }
        return simulated;
    }

    std::shared_ptr<Interface> installed;
    std::shared_ptr<Simulated> simulated;
    uint64_t simulatedFor = 0;
};

}  // namespace services
