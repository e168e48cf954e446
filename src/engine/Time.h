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
};

// Static access to the current world's clock.
class Time {
  public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static double time();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static int64_t frameCount();
};

}  // namespace engine
