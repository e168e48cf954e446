/*
 * Renders every effect once at start-up, converts it to the device's format and keeps it ready for
 * the mixer. The sample vectors own the audio memory and the chunks only point into it, so the
 * vectors must stay unchanged while the chunks live. If the device does not open, Play still
 * counts requests but does nothing more.
 */
#include "app/sdl/SoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "app/sdl/SoundSynth.h"

namespace app {

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr int CHANNELS = 16;
constexpr uint64_t SHORTEST_REPEAT_MS = 40;

}  // namespace

SoundPlayer::SoundPlayer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        openProblem = std::string("no sound: ") + SDL_GetError();
        return;
    }
    if (Mix_OpenAudio(SAMPLE_RATE, AUDIO_S16SYS, 1, 1024) != 0) {
        openProblem = std::string("no sound: ") + Mix_GetError();
        // Undone here because the destructor returns early for a player that never opened.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open = true;
    Mix_AllocateChannels(CHANNELS);
    // The device may run at another rate or layout; the mixer converts each chunk once.
    int rate = SAMPLE_RATE, channels = 1;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&rate, &format, &channels);
    for (SoundCue cue : ALL_SOUND_CUES) {
        const size_t i = Index(cue);
        samples[i] = SoundSynth::Render(cue, SAMPLE_RATE);
        SDL_AudioCVT convert;
        if (SDL_BuildAudioCVT(&convert, AUDIO_S16SYS, 1, SAMPLE_RATE, format,
                              static_cast<Uint8>(channels), rate) < 0)
            continue;
        const int bytes = static_cast<int>(samples[i].size() * sizeof(int16_t));
        // SDL converts in place and may need len_mult times the input: 2000 bytes at a factor of 4
        // need 8000, and this reserves 4001 samples, or 8002 bytes.
        std::vector<int16_t> buffer(
            (static_cast<size_t>(bytes) * std::max(1, convert.len_mult) + 1) / 2 + 1);
        std::memcpy(buffer.data(), samples[i].data(), static_cast<size_t>(bytes));
        convert.buf = reinterpret_cast<Uint8*>(buffer.data());
        convert.len = bytes;
        if (convert.needed && SDL_ConvertAudio(&convert) != 0)
            continue;
        buffer.resize(static_cast<size_t>(convert.needed ? convert.len_cvt : bytes) / 2);
        // The move comes before the chunk is made, since the mixer keeps this pointer and does not
        // copy the samples.
        samples[i] = std::move(buffer);
        chunks[i] = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples[i].data()),
                                      static_cast<Uint32>(samples[i].size() * sizeof(int16_t)));
    }
}

SoundPlayer::~SoundPlayer() {
    if (!open)
        return;
    // Playback stops first, then chunks are freed while the mixer is still open; the sample memory
    // goes last, with the members.
    Mix_HaltChannel(-1);
    for (auto* chunk : chunks)
        if (chunk)
            Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundPlayer::Play(SoundCue cue) {
    const size_t i = Index(cue);
    ++requested[i];
    if (!open || muted || !chunks[i])
        return;
    const uint64_t now = SDL_GetTicks64();
    // Without the count check, a first request within 40 ms of SDL's start would be mistaken for a
    // repeat of time 0.
    if (played[i] > 0 && now - lastPlayedAt[i] < SHORTEST_REPEAT_MS)
        return;
    if (Mix_PlayChannel(-1, chunks[i], 0) < 0)
        return;  // every channel busy: this one is dropped
    // Only a sound that really started sets the time: after a play at 1000, a request at 1030 is
    // skipped and one at 1040 may play.
    lastPlayedAt[i] = now;
    ++played[i];
}

}  // namespace app
