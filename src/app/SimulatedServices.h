#pragma once

#include <memory>

#include "services/SimulatedDevice.h"

namespace services {
class SimulatedAnalyticsService;
class SimulatedMediationAds;
class SimulatedSocialService;
}  // namespace services

namespace app {

// The simulated outside services of one run, by their own types, for the front ends that
// act on them: script commands, the window's keys, the simulator's bot.
struct SimulatedServices {
    services::SimulatedDevice& device;
    services::SimulatedSocialService& social;
    services::SimulatedAnalyticsService& analytics;
    services::SimulatedMediationAds& ads;
};

// Fresh services for a device, installed behind the services' doors for as long as this
// lives; the device must be installed first.
class SimulatedServiceSet {
  public:
    explicit SimulatedServiceSet(std::shared_ptr<services::SimulatedDevice> device);
    ~SimulatedServiceSet();
    SimulatedServiceSet(const SimulatedServiceSet&) = delete;
    SimulatedServiceSet& operator=(const SimulatedServiceSet&) = delete;

    const SimulatedServices& services() const { return record; }

  private:
    std::shared_ptr<services::SimulatedDevice> device;
    std::shared_ptr<services::SimulatedSocialService> social;
    std::shared_ptr<services::SimulatedAnalyticsService> analytics;
    std::shared_ptr<services::SimulatedMediationAds> ads;
    SimulatedServices record;
};

}  // namespace app
