#include "services/haptics/HapticsService.h"

#include "services/ServiceSlot.h"
#include "services/haptics/SimulatedHapticsService.h"

namespace services {

namespace {
ServiceSlot<HapticsService, SimulatedHapticsService>& Slot() {
    static ServiceSlot<HapticsService, SimulatedHapticsService> slot;
    return slot;
}
}  // namespace

const char* HapticPresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::Selection:
            return "Selection";
        case HapticPreset::Success:
            return "Success";
        case HapticPreset::Warning:
            return "Warning";
        case HapticPreset::Failure:
            return "Failure";
        case HapticPreset::LightImpact:
            return "LightImpact";
        case HapticPreset::MediumImpact:
            return "MediumImpact";
        case HapticPreset::HeavyImpact:
            return "HeavyImpact";
    }
    return "Unknown";
}

HapticsService& HapticsService::Current() {
    return Slot().Get();
}

void HapticsService::Install(std::shared_ptr<HapticsService> service) {
    Slot().Install(std::move(service));
}

SimulatedHapticsService* SimulatedHapticsService::Current() {
    return Slot().GetSimulated();
}

}  // namespace services
