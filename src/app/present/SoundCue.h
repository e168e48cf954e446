/*
 * Defines the sound cues, whose values count up from 0 and serve directly as array indices.
 */
#pragma once

#include <array>
#include <cstddef>

namespace app {

// The short effects played for what happens in the game.
enum class SoundCue { Tap, Stamp, Purchase, Merge, LevelUp, Reward };

// Must match the number of enumerators, since arrays indexed by cue take this size.
inline constexpr size_t SOUND_CUE_COUNT = 6;
inline constexpr std::array<SoundCue, SOUND_CUE_COUNT> ALL_SOUND_CUES = {
    SoundCue::Tap,   SoundCue::Stamp,   SoundCue::Purchase,
    SoundCue::Merge, SoundCue::LevelUp, SoundCue::Reward};

inline const char* SoundCueName(SoundCue cue) {
    // Same order as the enumerators.
    constexpr const char* NAMES[SOUND_CUE_COUNT] = {"tap",   "stamp",    "purchase",
                                                    "merge", "level up", "reward"};
    return NAMES[static_cast<size_t>(cue)];
}

}  // namespace app
