/*
 * Plays the light-impact preset through whichever haptics service is current when called.
 */
#include "game/haptics/Vibration.h"

#include "services/haptics/HapticsService.h"

namespace game {

void Vibration::VibrationFunc() {
    services::HapticsService::Current().PlayPreset(services::HapticPreset::LightImpact);
}

}  // namespace game
