#pragma once

#include "services/haptics/HapticsService.h"

namespace services {

// The simulated phone's vibration motor: every play is reported as a service call and
// counted; there is nothing to feel on a desktop.
class SimulatedHapticsService : public HapticsService {
  public:
    void PlayPreset(HapticPreset preset) override;
    int plays() const { return playCount; }

    // The simulated service in use, or null when another one is installed.
    static SimulatedHapticsService* Current();

  private:
    int playCount = 0;
};

}  // namespace services
