#pragma once

#include <cstdint>
#include <vector>

#include "app/present/SoundCue.h"

namespace app {

// Makes each effect in code: mono 16-bit samples of short tones with soft attacks and
// decays, so nothing is loaded from disk and every effect starts and ends in silence.
class SoundSynth {
  public:
    static std::vector<int16_t> Render(SoundCue cue, int sampleRate);
};

}  // namespace app
