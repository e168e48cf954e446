/*
 * Keeps the process-wide current simulated device, made from the default profile when none is
 * installed, along with the reachability and ad fill that can change during a run.
 */
#include "services/SimulatedDevice.h"

namespace services {

namespace {
std::shared_ptr<SimulatedDevice>& Slot() {
    static std::shared_ptr<SimulatedDevice> device;
    return device;
}
uint64_t NextSerial() {
    // The first serial is 1, so ServiceSlot's initial 0 matches no device.
    static uint64_t next = 0;
    return ++next;
}
}  // namespace

SimulatedDevice::SimulatedDevice(DeviceProfile profile)
    : deviceProfile(std::move(profile)),
      deviceSerial(NextSerial()),
      network(deviceProfile.network) {}

SimulatedDevice& SimulatedDevice::Current() {
    auto& device = Slot();
    if (!device)
        device = std::make_shared<SimulatedDevice>(DeviceProfile{});
    return *device;
}

void SimulatedDevice::Install(std::shared_ptr<SimulatedDevice> device) {
    Slot() = std::move(device);
}

void SimulatedDevice::SetNetworkReachable(bool reachable) {
    if (reachable == network)
        return;
    // Stored before the event is raised, so a handler that calls networkReachable() reads the new
    // value.
    network = reachable;
    onNetworkChanged.Invoke(reachable);
}

bool SimulatedDevice::adsFill(const std::string& format) const {
    if (fillOverride)
        return *fillOverride;
    return deviceProfile.Ad(format).fill;
}

}  // namespace services
