#pragma once

#include "app/present/FrontEnd.h"

namespace web {

// The page's sample player over Web Audio (sound-glue.js). Browsers let a page sound only
// after the player's first touch, click or key, so until then every Play says no. Without
// Web Audio there is no device (sampleRate 0).
class WebAudio : public app::SamplePlayer {
  public:
    static constexpr int SAMPLE_RATE = 44100;

    int sampleRate() const override;
    void Load(size_t id, const std::vector<int16_t>& samples) override;
    bool Play(size_t id) override;

    // The page's own memory of the sound switch (the browser's local storage), never the
    // game's preference store.
    static bool SoundOnSetting();
    static void SetSoundOnSetting(bool on);
};

}  // namespace web
