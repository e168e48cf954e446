/*
 * Builds the level timer: a LevelManager on a parent object, with a text and a progress bar as its
 * children. The manager receives the level lengths, the game events and both widgets here.
 * GameEvents is looked up in the world, so the part that creates it has to run first.
 */
#include "app/scenes/SceneParts.h"
#include "engine/UI.h"
#include "game/GameEvents.h"
#include "game/level/LevelManager.h"

namespace app {

namespace {

// Below the money text, which holds the very top of the portrait screen.
constexpr float LEVEL_TEXT_FROM_TOP = 250;
constexpr float PROGRESS_BAR_FROM_TOP = 320;
constexpr engine::Vector2 PROGRESS_BAR_SIZE{720, 36};

// Anchors to the middle of the top edge; y points up, so the distance is negated to move down the
// screen.
engine::RectTransform* TopAnchored(engine::GameObject* object, float fromTop,
                                   engine::Vector2 size) {
    return object->AddComponent<engine::RectTransform>(engine::Vector2{0.5f, 1.0f},
                                                       engine::Vector2{0, -fromTop}, size);
}

}  // namespace

void BuildLevelTimer(engine::World& world, const SceneContext& context) {
    auto* object = world.CreateObject("LevelManager");
    auto* levels = object->AddComponent<game::LevelManager>();
    levels->levelLengths = context.economy.levels;
    levels->gameEvents = world.FindFirstObjectByType<game::GameEvents>(true);

    auto* label = world.CreateObject("LevelText", object->transform());
    TopAnchored(label, LEVEL_TEXT_FROM_TOP, {600, 70});
    levels->levelText = label->AddComponent<engine::Text>("LEVEL 1");
    levels->levelText->fontSize = 56;
    // Keeps the label from catching taps meant for what lies beneath it; the track does the same.
    levels->levelText->raycastTarget = false;

    auto* bar = world.CreateObject("LevelProgressBar", object->transform());
    TopAnchored(bar, PROGRESS_BAR_FROM_TOP, PROGRESS_BAR_SIZE);
    auto* track = bar->AddComponent<engine::Image>();
    // The fill's colour; the track is drawn as a darker shade of it.
    track->color = {0.35f, 0.85f, 0.95f, 1};
    track->raycastTarget = false;
    levels->progressBar = bar->AddComponent<engine::Slider>();
}

}  // namespace app
