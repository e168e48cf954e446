#pragma once

#include <memory>

namespace services {

// The platform's haptic patterns that the haptics library plays by name.
enum class HapticPreset {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact
};
const char* HapticPresetName(HapticPreset preset);

// The haptics library: plays one preset pattern on the device's vibration motor. Playing
// is fire-and-forget; nothing is reported back.
class HapticsService {
  public:
    virtual ~HapticsService() = default;
    virtual void PlayPreset(HapticPreset preset) = 0;

    // The installed service, else the simulated one of the current device.
    static HapticsService& Current();
    static void Install(std::shared_ptr<HapticsService> service);
};

}  // namespace services
