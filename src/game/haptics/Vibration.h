#pragma once

namespace game {

// The haptic tick: one light-impact preset of the haptics library. Stateless; the gate
// that decides when a tick may play is VibrationManager.
class Vibration {
  public:
    static void VibrationFunc();
};

}  // namespace game
