/*
 * Opens the stored game scene from the loading screen and animates a bar while it loads.
 * `StartLevel` reads the index and hands it to a coroutine that delays, requests the scene, falls
 * back to the default one, then polls each frame until the load is done.
 */
#include "game/load_scene/LoadScene.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "engine/WiringCheck.h"
#include "engine/World.h"
#include "vaultkeep/Vaultkeep.h"

namespace game {

namespace {
constexpr float START_DELAY = 0.5f;
constexpr float BAR_GROWTH = 0.9f;
constexpr float BAR_TWEEN_SECONDS = 0.025f;
}  // namespace

void LoadScene::Awake() {
    barWired = ENGINE_REQUIRE_WIRED("LoadScene", bar);
}

void LoadScene::StartLevel() {
    level = vaultkeep::Vaultkeep::GetInt(LEVEL_KEY, DEFAULT_LEVEL);
    StartCoroutine(LoadAsynchronously(level));
}

engine::Routine LoadScene::LoadAsynchronously(int32_t sceneIndex) {
    co_await engine::WaitForSeconds(START_DELAY);
    auto& scenes = world().scenes();
    auto operation = scenes.LoadSceneAsync(sceneIndex);
    if (!operation) {
        // Staying on the loading screen for ever would lock the player out of the game.
        engine::Log::Warning("LoadScene: no scene with build index " + std::to_string(sceneIndex) +
                             ", loading " + std::to_string(DEFAULT_LEVEL));
        operation = scenes.LoadSceneAsync(DEFAULT_LEVEL);
        // Without even the default scene there is no operation to poll, so the routine ends here.
        if (!operation)
            co_return;
    }
    while (!operation->isDone) {
        if (barWired) {
            // A bar at 0.45 aims for 0.5; from 0.9 upwards the target is held at 1.
            const float target = std::clamp(bar->value() / BAR_GROWTH, 0.0f, 1.0f);
            world().tweens().SliderValue(bar, target, BAR_TWEEN_SECONDS);
        }
        co_await engine::NextFrame{};
    }
}

}  // namespace game
