#include "app/present/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double ATTACK_SECONDS = 0.004;
constexpr double PEAK = 0.45;  // of full scale, leaving room when effects overlap

// One note: a pitch (gliding from `from` to `to` Hz), a start and length, a loudness and
// how much of the octave above and of noise colour it.
struct Note {
    double from, to;
    double start, length;
    double volume = 1;
    double octave = 0;  // brightness: share of the tone an octave up
    double noise = 0;   // share of noise, for clicks and the stamp's thud
};

std::vector<Note> Score(SoundCue cue) {
    switch (cue) {
        case SoundCue::Tap:
            return {{1400, 900, 0, 0.045, 0.7, 0.1, 0.25}};
        case SoundCue::Stamp:
            return {{180, 90, 0, 0.06, 0.8, 0, 0.5}, {1760, 1760, 0.03, 0.12, 0.5, 0.3}};
        case SoundCue::Purchase:
            return {{660, 660, 0, 0.07, 0.8, 0.2}, {990, 990, 0.06, 0.12, 0.8, 0.2}};
        case SoundCue::Merge:
            return {{220, 880, 0, 0.22, 0.8, 0.3}, {1320, 1320, 0.2, 0.14, 0.6, 0.2}};
        case SoundCue::LevelUp:
            return {{523, 523, 0, 0.12, 0.8, 0.25},
                    {659, 659, 0.1, 0.12, 0.8, 0.25},
                    {784, 784, 0.2, 0.12, 0.8, 0.25},
                    {1047, 1047, 0.3, 0.25, 0.9, 0.25}};
        case SoundCue::Reward:
            return {{1047, 1047, 0, 0.1, 0.7, 0.4},
                    {1319, 1319, 0.07, 0.1, 0.7, 0.4},
                    {1568, 1568, 0.14, 0.1, 0.7, 0.4},
                    {2093, 2093, 0.21, 0.3, 0.8, 0.4}};
    }
    return {};
}

// A fixed-seed noise source, so every run sounds the same.
class Noise {
  public:
    double Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

  private:
    uint32_t state = 0x2545F491u;
};

double Envelope(double t, double length) {
    if (t < 0 || t >= length)
        return 0;
    const double attack = std::min(ATTACK_SECONDS, length / 4);
    if (t < attack)
        return t / attack;
    // An exponential-like fall that reaches zero exactly at the note's end.
    const double fall = (t - attack) / (length - attack);
    return (1 - fall) * (1 - fall);
}

}  // namespace

std::vector<int16_t> SoundSynth::Render(SoundCue cue, int sampleRate) {
    if (sampleRate <= 0)
        return {};
    const auto notes = Score(cue);
    double end = 0;
    for (const auto& n : notes)
        end = std::max(end, n.start + n.length);
    const auto count = static_cast<size_t>(std::ceil(end * sampleRate)) + 1;
    std::vector<double> mix(count, 0.0);
    Noise noise;
    for (const auto& n : notes) {
        double phase = 0;
        const auto first = static_cast<size_t>(n.start * sampleRate);
        for (size_t i = first; i < count; ++i) {
            const double t = static_cast<double>(i) / sampleRate - n.start;
            const double e = Envelope(t, n.length);
            if (t >= n.length)
                break;
            const double pitch = n.from + (n.to - n.from) * (t / n.length);
            phase += 2 * PI * pitch / sampleRate;
            const double tone = (1 - n.octave) * std::sin(phase) + n.octave * std::sin(2 * phase);
            mix[i] += n.volume * e * ((1 - n.noise) * tone + n.noise * noise.Next());
        }
    }
    double loudest = 0;
    for (double v : mix)
        loudest = std::max(loudest, std::fabs(v));
    std::vector<int16_t> out(count);
    const double gain = loudest > 0 ? PEAK * 32767 / loudest : 0;
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::lround(mix[i] * gain));
    return out;
}

}  // namespace app
