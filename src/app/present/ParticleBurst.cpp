/*
 * Draws a burst purely from its progress and seed, with no particle stored between frames.
 * ParticleBurstProgress turns the play time into progress, ParticleBurstSeed fixes the pattern,
 * and AddParticleBurst works out each spark's place anew on every paint.
 */
#include "app/present/ParticleBurst.h"

#include <cmath>
#include <numbers>

namespace app {

namespace {
constexpr int SPARKS = 14;
}

uint32_t ParticleBurstSeed(const std::string& objectName, int playCount) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : objectName)
        h = (h ^ c) * 16777619u;
    // Mixing in the play count gives a replay of the same object another pattern.
    return h ^ static_cast<uint32_t>(playCount) * 977u;
}

float ParticleBurstProgress(double playedAt, double now) {
    if (playedAt < 0)
        return -1;
    const double age = now - playedAt;
    // The end is excluded, so a shown burst's progress stays below 1.
    if (age < 0 || age >= PARTICLE_BURST_SECONDS)
        return -1;
    return static_cast<float>(age / PARTICLE_BURST_SECONDS);
}

void AddParticleBurst(DisplayList& list, engine::Vector2 centre, float radius, float size,
                      engine::Color color, float progress, uint32_t seed) {
    if (progress < 0 || progress >= 1)
        return;
    // Halfway through, at progress 0.5, the sparks have already covered 0.75 of their way.
    const float travel = 1 - (1 - progress) * (1 - progress);  // fast out, slowing down
    const float half = size * (1 - 0.5f * progress) / 2;
    engine::Color c = color;
    c.a *= 1 - progress;
    uint32_t state = seed * 2654435761u + 1;
    for (int i = 0; i < SPARKS; ++i) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, so jitter is at least 0 and below 1.
        const float jitter = static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        // Jitter moves a spark by less than 0.6 of its slot, so the sparks keep their order round
        // the circle.
        const float angle = 2 * std::numbers::pi_v<float> * (i + jitter * 0.6f) / SPARKS;
        const float reach = radius * (0.45f + 0.55f * jitter) * travel;
        // sparks fall a little as they fly
        const engine::Vector2 p{
            centre.x + std::cos(angle) * reach,
            centre.y + std::sin(angle) * reach - radius * 0.35f * progress * progress};
        list.AddPolygon({{p.x - half, p.y - half},
                         {p.x + half, p.y - half},
                         {p.x + half, p.y + half},
                         {p.x - half, p.y + half}},
                        c);
    }
}

}  // namespace app
