#pragma once

#include <cstdint>
#include <string>

#include "app/present/DisplayList.h"

namespace app {

// How long a ParticleSystem's burst shows after Play(), in scaled seconds.
inline constexpr double PARTICLE_BURST_SECONDS = 0.6;

// Adds one burst of sparks flying out of `centre` (canvas pixels): `progress` runs from 0
// (just played) to 1 (gone), `radius` is how far the sparks fly and `size` their edge.
// The same seed gives the same pattern, so a burst does not flicker between frames.
void AddParticleBurst(DisplayList& list, engine::Vector2 centre, float radius, float size,
                      engine::Color color, float progress, uint32_t seed);

// A seed that stays the same for one play of one object.
uint32_t ParticleBurstSeed(const std::string& objectName, int playCount);

// The burst's progress for a ParticleSystem played at `playedAt`, or a negative value
// when nothing shows at `now`.
float ParticleBurstProgress(double playedAt, double now);

}  // namespace app
