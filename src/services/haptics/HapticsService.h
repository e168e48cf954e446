#pragma once

#include <memory>

#include "services/EnumNames.h"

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
inline constexpr auto HAPTIC_PRESET_NAMES = std::to_array<EnumName<HapticPreset>>({
    {HapticPreset::Selection, "Selection"},
    {HapticPreset::Success, "Success"},
    {HapticPreset::Warning, "Warning"},
    {HapticPreset::Failure, "Failure"},
    {HapticPreset::LightImpact, "LightImpact"},
    {HapticPreset::MediumImpact, "MediumImpact"},
    {HapticPreset::HeavyImpact, "HeavyImpact"},
});
static_assert(IsConsecutive(HAPTIC_PRESET_NAMES));
constexpr const char* HapticPresetName(HapticPreset preset) {
    return NameOr(HAPTIC_PRESET_NAMES, preset, "Unknown");
}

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
