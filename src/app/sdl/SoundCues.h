#pragma once

#include <optional>
#include <vector>

#include "app/sdl/SoundCue.h"
#include "engine/World.h"

namespace app {

// What the sound effects are derived from: the game as a player sees it after a frame.
struct GameSnapshot {
    float money = 0;
    float tapValue = 1;  // what one tap pays now
    int taps = 0;        // taps on the play field so far (the tap effect's play count)
    int printers = 0;
    int level = 0;
    bool boost = false;  // the double-income boost runs
    bool rewardWindowOpen = false;
    float rewardWindowPrice = 0;

    // The game scene's parts as they are now; none outside the game scene.
    static std::optional<GameSnapshot> Read(engine::World& world);
};

// Turns the change between two frames of the game into sound effects: a tap, a stamped
// note paying out, a purchase, a merge, a level completed, a reward granted (the boost
// starting, or the reward window's sum arriving as it closes). Each effect is asked for at
// most once per frame. Nothing plays for the first frame seen, so entering the game scene
// or loading a save is silent. It reads the game and changes nothing in it.
class SoundCues {
  public:
    std::vector<SoundCue> Next(const std::optional<GameSnapshot>& now);

  private:
    std::optional<GameSnapshot> last;
};

}  // namespace app
