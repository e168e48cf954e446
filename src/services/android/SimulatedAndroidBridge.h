#pragma once

#include "services/android/AndroidBridge.h"

namespace services {

// The Android platform of the simulated device: the profile's advertising id (none means
// Play services are missing) and installed packages. Finishing the task asks the current
// World to quit with status 0, so the front end flushes the saves and ends the run.
class SimulatedAndroidBridge : public AndroidBridge {
  public:
    static constexpr const char* PLAY_SERVICES_MISSING = "Play services missing";

    std::string GetAdvertisingId() override;
    std::vector<std::string> GetInstalledPackages(int flags) override;
    void FinishAndRemoveTask() override;
};

}  // namespace services
