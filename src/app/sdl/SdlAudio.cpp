/*
 * Plays short sounds through SDL_mixer, each converted once to the device's format and kept in a
 * numbered slot. The constructor opens the device; if that fails it stores the reason, and Load
 * and Play then do nothing. Load must fill a slot before Play can use it.
 */
#include "app/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace app {

namespace {
constexpr int CHANNELS = 16;

// The sound system's own libraries (ALSA's among them) print their failures to standard error
// as they probe; the player gets our one line instead. Standard error is quiet for as long as
// this lives.
class QuietStandardError {
  public:
    QuietStandardError() {
        // Flushed on both sides of the switch, so earlier text still reaches the real standard
        // error and text buffered meanwhile does not. The redirection affects the whole process,
        // not just this thread.
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Without a saved duplicate there would be no way back, so standard error is then left as
        // it is.
        if (saved >= 0 && sink >= 0)
            ::dup2(sink, STDERR_FILENO);
        if (sink >= 0)
            ::close(sink);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved < 0)
            return;
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    // A copy would restore and close the same descriptor a second time.
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved = -1;
};

}  // namespace

SdlAudio::SdlAudio() {
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        openProblem =
            std::string("no sound device (") + SDL_GetError() + "): the game plays silently";
        return;
    }
    if (Mix_OpenAudio(SAMPLE_RATE, AUDIO_S16SYS, 1, 1024) != 0) {
        openProblem =
            std::string("no sound device (") + Mix_GetError() + "): the game plays silently";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open = true;
    // At most this many sounds play at once.
    Mix_AllocateChannels(CHANNELS);
    // The device may run at another rate or layout; each sound is converted once.
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&deviceRate, &format, &deviceChannels);
    deviceFormat = format;
}

SdlAudio::~SdlAudio() {
    if (!open)
        return;
    // Playback stops before the chunks and their samples go away.
    Mix_HaltChannel(-1);
    for (size_t id = 0; id < MOST_SOUNDS; ++id)
        Free(id);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Free(size_t id) {
    if (chunks[id])
        Mix_FreeChunk(chunks[id]);
    chunks[id] = nullptr;
}

void SdlAudio::Load(size_t id, const std::vector<int16_t>& samples) {
    if (!open || id >= MOST_SOUNDS)
        return;
    Mix_HaltChannel(-1);  // a chunk being replaced may be playing
    Free(id);
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, AUDIO_S16SYS, 1, SAMPLE_RATE, deviceFormat,
                          static_cast<Uint8>(deviceChannels), deviceRate) < 0)
        return;
    const int bytes = static_cast<int>(samples.size() * sizeof(int16_t));
    // SDL converts in place, so the buffer must hold the largest intermediate size. 1000 samples
    // are 2000 bytes; with len_mult 2 that is 4000 bytes, and the formula gives 2001 elements.
    std::vector<int16_t> buffer(
        (static_cast<size_t>(bytes) * std::max(1, convert.len_mult) + 1) / 2 + 1);
    std::memcpy(buffer.data(), samples.data(), static_cast<size_t>(bytes));
    convert.buf = reinterpret_cast<Uint8*>(buffer.data());
    convert.len = bytes;
    if (convert.needed && SDL_ConvertAudio(&convert) != 0)
        return;
    // The vector is only raw storage here: a 32-bit device sample takes up two elements.
    buffer.resize(static_cast<size_t>(convert.needed ? convert.len_cvt : bytes) / 2);
    converted[id] = std::move(buffer);
    // The chunk points into converted[id] without copying, so that vector must stay unchanged
    // until the chunk is freed.
    chunks[id] = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(converted[id].data()),
                                   static_cast<Uint32>(converted[id].size() * sizeof(int16_t)));
}

bool SdlAudio::Play(size_t id) {
    if (!open || id >= MOST_SOUNDS || !chunks[id])
        return false;
    // -1 takes a free channel; if all are busy the sound is dropped and the result is false.
    return Mix_PlayChannel(-1, chunks[id], 0) >= 0;
}

}  // namespace app
