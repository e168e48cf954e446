/*
 * Renders every cue into the sample player up front, then decides for each request whether it is
 * heard, using each cue's enum value as its sample slot.
 */
#include "app/present/SoundBoard.h"

#include "app/present/SoundSynth.h"

namespace app {

SoundBoard::SoundBoard(SamplePlayer& player) : player(player) {
    const int rate = player.sampleRate();
    if (rate <= 0)
        return;
    for (SoundCue cue : ALL_SOUND_CUES)
        player.Load(Index(cue), SoundSynth::Render(cue, rate));
}

void SoundBoard::Play(SoundCue cue) {
    const size_t i = Index(cue);
    ++requested[i];
    if (muted || player.sampleRate() <= 0)
        return;
    const auto now = Clock::now();
    if (lastPlayedAt[i] && now - *lastPlayedAt[i] < SHORTEST_REPEAT)
        return;
    if (!player.Play(i))
        return;  // every voice busy: this one is dropped
    // Stamped only after a successful start, so a dropped request does not hold back the next.
    lastPlayedAt[i] = now;
    ++played[i];
}

}  // namespace app
