/*
 * Gates the haptic tick by a saved on/off flag and a minimum gap: Update adds up frame time,
 * Vibrate resets it on a tick, and ChangeStatus flips and saves the flag.
 */
#include "game/haptics/VibrationManager.h"

#include "engine/GameObject.h"
#include "engine/WiringCheck.h"
#include "engine/World.h"
#include "game/haptics/Vibration.h"
#include "vaultkeep/Vaultkeep.h"

namespace game {

using vaultkeep::Vaultkeep;

namespace {
constexpr const char* OFF = "Off";
constexpr const char* ON = "On";
}  // namespace

void VibrationManager::Awake() {
    wired = ENGINE_REQUIRE_WIRED("VibrationManager", line);
    if (!wired || !Vaultkeep::HasKey(STATUS_KEY))
        return;
    // Stored text other than "Off" reads as on.
    isOff = Vaultkeep::GetString(STATUS_KEY) == OFF;
    line->SetActive(isOff);
}

void VibrationManager::Update() {
    waitTime += world().time().deltaTime;
}

void VibrationManager::Vibrate() {
    // The wait starts at exactly MIN_INTERVAL and the comparison is strict, so the first tick
    // needs some frame time added before it.
    if (!wired || isOff || !(waitTime > MIN_INTERVAL))
        return;
    waitTime = 0;
    Vibration::VibrationFunc();
}

void VibrationManager::ChangeStatus() {
    if (!wired)
        return;  // reported when the gate woke
    isOff = !isOff;
    line->SetActive(isOff);
    Vaultkeep::SetString(STATUS_KEY, isOff ? OFF : ON);
    Vaultkeep::Save();
}

}  // namespace game
