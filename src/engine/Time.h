#pragma once

#include <cstdint>

namespace engine {

// The frame clock of a World.
struct TimeState {
    float deltaTime = 0;          // this frame, scaled
    float unscaledDeltaTime = 0;  // this frame, real
    float timeScale = 1;
    double time = 0;                  // scaled seconds since start
    double unscaledTime = 0;          // real seconds since start, in whole frames
    double realtimeSinceStartup = 0;  // real seconds since start
    int64_t frameCount = 0;

    // A negative scale stops the clock.
    void SetTimeScale(float scale) { timeScale = scale < 0 ? 0 : scale; }
};

}  // namespace engine
