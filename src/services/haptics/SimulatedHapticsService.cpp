/*
 * Logs a play under the preset's name, then counts it, touching no real motor.
 */
#include "services/haptics/SimulatedHapticsService.h"

#include "services/ServiceCallLog.h"

namespace services {

void SimulatedHapticsService::PlayPreset(HapticPreset preset) {
    ServiceCallLog::Call("haptics", "play", {{"preset", HapticPresetName(preset)}});
    ++playCount;
}

}  // namespace services
