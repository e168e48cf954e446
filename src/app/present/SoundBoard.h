#pragma once

#include <array>
#include <chrono>
#include <optional>

#include "app/present/FrontEnd.h"
#include "app/present/SoundCue.h"

namespace app {

// The game's sound effects on a front end's sample player: each effect is synthesised once,
// at the player's rate, when the board is made. Every request is counted, played or not; a
// muted board, or one whose player has no device, plays nothing. A burst of the same effect
// within a few milliseconds plays once. The player must outlive the board.
class SoundBoard {
  public:
    static constexpr std::chrono::milliseconds SHORTEST_REPEAT{40};

    explicit SoundBoard(SamplePlayer& player);

    void Play(SoundCue cue);
    void SetMuted(bool mute) { muted = mute; }
    bool isMuted() const { return muted; }

    int requestedCount(SoundCue cue) const { return requested[Index(cue)]; }
    int playedCount(SoundCue cue) const { return played[Index(cue)]; }

  private:
    using Clock = std::chrono::steady_clock;
    static size_t Index(SoundCue cue) { return static_cast<size_t>(cue); }

    SamplePlayer& player;
    bool muted = false;
    std::array<std::optional<Clock::time_point>, SOUND_CUE_COUNT> lastPlayedAt{};
    std::array<int, SOUND_CUE_COUNT> requested{}, played{};
};

}  // namespace app
