#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/sdl/SoundCue.h"

struct Mix_Chunk;

namespace app {

// Plays the synthesised effects through SDL2_mixer on SDL's audio device (the dummy driver
// under test machines: SDL_AUDIODRIVER=dummy). Every request is counted, played or not;
// a muted player, or one whose device did not open, plays nothing. A burst of the same
// effect within a few milliseconds plays once. Made and used on the window's thread.
class SoundPlayer {
  public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void Play(SoundCue cue);
    void SetMuted(bool mute) { muted = mute; }
    bool isMuted() const { return muted; }

    // The device could not open: why, for one line on the terminal. Empty when it is open.
    const std::string& problem() const { return openProblem; }
    int requestedCount(SoundCue cue) const { return requested[Index(cue)]; }
    int playedCount(SoundCue cue) const { return played[Index(cue)]; }

  private:
    static size_t Index(SoundCue cue) { return static_cast<size_t>(cue); }

    bool open = false;
    bool muted = false;
    std::string openProblem;
    std::array<std::vector<int16_t>, SOUND_CUE_COUNT> samples;
    std::array<Mix_Chunk*, SOUND_CUE_COUNT> chunks{};
    std::array<uint64_t, SOUND_CUE_COUNT> lastPlayedAt{};
    std::array<int, SOUND_CUE_COUNT> requested{}, played{};
};

}  // namespace app
