#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace game {

// The haptic gate and its on/off setting. `Vibrate` ticks only while haptics are on and
// more than 0.17 s of scaled time have passed since the last tick. The player's choice is
// saved as "VibrationStatus" ("On"/"Off"; absent means on) and shown by the `line` marker
// over the vibration icon while off. A gate woken without its `line` names it, never ticks
// and keeps the stored choice as it is.
class VibrationManager : public engine::Component {
  public:
    static constexpr const char* STATUS_KEY = "VibrationStatus";
    static constexpr float MIN_INTERVAL = 0.17f;

    float waitTime = MIN_INTERVAL;
    bool isOff = false;
    engine::GameObject* line = nullptr;

    void Vibrate();
    void ChangeStatus();

    void Awake() override;
    void Update() override;

  private:
    bool wired = true;
};

}  // namespace game
