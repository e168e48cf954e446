#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class Slider;
}

namespace game {

// The loading scene's switch to the game. `StartLevel` (wired by the scene, not called by
// code) reads the scene to open from "RealLevel" (default 1), waits half a second and
// loads it asynchronously; meanwhile `bar` grows by 1/0.9 of its value each frame,
// whatever the real progress. A stored index that is no scene falls back to 1. Woken
// without its bar it says so and still loads the game, without a bar to grow.
class LoadScene : public engine::Component {
  public:
    static constexpr const char* LEVEL_KEY = "RealLevel";
    static constexpr int32_t DEFAULT_LEVEL = 1;

    engine::Slider* bar = nullptr;
    int32_t level = DEFAULT_LEVEL;

    void StartLevel();
    engine::Routine LoadAsynchronously(int32_t sceneIndex);

    void Awake() override;

  private:
    bool barWired = true;
};

}  // namespace game
