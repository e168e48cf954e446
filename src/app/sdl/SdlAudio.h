#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/present/FrontEnd.h"

struct Mix_Chunk;

namespace app {

// The desktop's sample player: SDL2_mixer on SDL's audio device (the dummy driver on test
// machines: SDL_AUDIODRIVER=dummy). Sounds are loaded at SAMPLE_RATE, mono, and converted
// once to the device's own format. Without a device it says why and plays nothing. Made and
// used on the window's thread.
class SdlAudio : public SamplePlayer {
  public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr size_t MOST_SOUNDS = 16;

    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    int sampleRate() const override { return open ? SAMPLE_RATE : 0; }
    void Load(size_t id, const std::vector<int16_t>& samples) override;
    bool Play(size_t id) override;

    // The device could not open: why, for one line on the terminal. Empty when it is open.
    const std::string& problem() const { return openProblem; }
    bool isOpen() const { return open; }

  private:
    void Free(size_t id);

    bool open = false;
    std::string openProblem;
    int deviceRate = SAMPLE_RATE, deviceChannels = 1;
    uint16_t deviceFormat = 0;
    std::array<std::vector<int16_t>, MOST_SOUNDS> converted;
    std::array<Mix_Chunk*, MOST_SOUNDS> chunks{};
};

}  // namespace app
