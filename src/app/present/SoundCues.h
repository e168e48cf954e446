#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/present/SoundCue.h"
#include "engine/Subscription.h"
#include "engine/World.h"

namespace game {
class GameEvents;
}

namespace app {

// Turns what the game scene announces into sound effects: a tap, a stamped note paying
// out, a purchase, a merge (which sounds as a merge, not as the purchase it also is), a
// level completed, a reward paid (the boost, or the reward window's sum). Each effect is
// asked for at most once per frame. It starts listening at its first look at a scene, so
// entering the game scene or loading a save is silent. It changes nothing in the game.
class SoundCues {
  public:
    SoundCues() = default;
    SoundCues(const SoundCues&) = delete;
    SoundCues& operator=(const SoundCues&) = delete;

    // Listens to `events` (none: nothing plays); a new scene's replace the old ones unheard.
    void Listen(game::GameEvents* events);
    // Listens to the world's game scene, whichever it is now.
    void Follow(const engine::World& world);
    // The effects asked for since the last call, each once, in the order of ALL_SOUND_CUES.
    std::vector<SoundCue> Next();

  private:
    void Ask(SoundCue cue) { asked[static_cast<size_t>(cue)] = true; }

    uint64_t source = 0;  // the serial of the announcements listened to
    std::vector<engine::Subscription> listening;
    std::array<bool, SOUND_CUE_COUNT> asked{};
};

}  // namespace app
