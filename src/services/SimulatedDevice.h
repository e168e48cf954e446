#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Event.h"
#include "services/DeviceProfile.h"

namespace services {

// The simulated phone the outside services run on: its profile plus what changes while
// the app runs (reachability, whether the ad network fills). The runner's and the
// window's controls change it; the simulated services read it.
class SimulatedDevice {
  public:
    explicit SimulatedDevice(DeviceProfile profile);

    static SimulatedDevice& Current();
    static void Install(std::shared_ptr<SimulatedDevice> device);

    const DeviceProfile& profile() const { return deviceProfile; }
    // Distinct for every device made in this process; services keyed to a device use it to
    // notice that a new one was installed.
    uint64_t serial() const { return deviceSerial; }

    bool networkReachable() const { return network; }
    void SetNetworkReachable(bool reachable);

    bool adsFill(const std::string& format) const;
    // Overrides the profile's fill for every format; nullopt returns to the profile.
    void SetAdsFill(std::optional<bool> fill) { fillOverride = fill; }

    engine::Event<bool> onNetworkChanged;

  private:
    DeviceProfile deviceProfile;
    uint64_t deviceSerial;
    bool network;
    std::optional<bool> fillOverride;
};

}  // namespace services
