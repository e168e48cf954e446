/*
 * Hands sounds and the sound switch to the page's Module.gameSound object. Each method turns its
 * arguments into plain ints and the answer back into a bool or a rate, and no state is kept on the
 * C++ side.
 */
#include "WebAudio.h"

#include <emscripten/emscripten.h>

// clang-format off
EM_JS(int, mp_sound_available, (), { return Module.gameSound.available() ? 1 : 0; });
// A pointer is a byte address while HEAP16 counts 16-bit elements, hence the shift: address 4096
// is index 2048. The subarray is a view of the caller's vector, not a copy, so it is valid only
// while that memory is.
EM_JS(void, mp_sound_load, (int id, const int16_t* samples, int count, int rate), {
    Module.gameSound.load(id, HEAP16.subarray(samples >> 1, (samples >> 1) + count), rate);
});
EM_JS(int, mp_sound_play, (int id), { return Module.gameSound.play(id) ? 1 : 0; });
EM_JS(int, mp_sound_setting, (), { return Module.gameSound.soundOn() ? 1 : 0; });
EM_JS(void, mp_sound_set_setting, (int on), { Module.gameSound.setSoundOn(on !== 0); });
// clang-format on

namespace web {

int WebAudio::sampleRate() const {
    return mp_sound_available() ? SAMPLE_RATE : 0;
}

void WebAudio::Load(size_t id, const std::vector<int16_t>& samples) {
    mp_sound_load(static_cast<int>(id), samples.data(), static_cast<int>(samples.size()),
                  SAMPLE_RATE);
}

bool WebAudio::Play(size_t id) {
    return mp_sound_play(static_cast<int>(id)) != 0;
}

bool WebAudio::SoundOnSetting() {
    return mp_sound_setting() != 0;
}

void WebAudio::SetSoundOnSetting(bool on) {
    mp_sound_set_setting(on ? 1 : 0);
}

}  // namespace web
