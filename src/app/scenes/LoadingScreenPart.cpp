/*
 * Lays out the loading screen under one 1080 by 1920 root: backdrop, title, bar and counting text,
 * with a separate object for the switch to the game. Sizes and colours are fixed here, while the
 * bar's start value, the total and the duration come from context.settings.loading. Components are
 * joined by plain pointers as they are created, so each target is made before the component that
 * refers to it.
 */
#include "app/scenes/LoadingSceneConfig.h"
#include "app/scenes/SceneParts.h"
#include "engine/UI.h"
#include "game/load_scene/FakeLoadingText.h"
#include "game/load_scene/LoadScene.h"

namespace app {

namespace {

const engine::Color BACKDROP{0.07f, 0.16f, 0.12f, 1};
const engine::Color TITLE{0.55f, 0.95f, 0.6f, 1};
const engine::Color TRACK{0.15f, 0.3f, 0.22f, 1};

}  // namespace

void BuildLoadingScreen(engine::World& world, const SceneContext& context) {
    const LoadingSceneConfig& config = context.settings.loading;

    auto* screen =
        engine::CreateUiObject(world, "LoadingScreen", nullptr, {0.5f, 0.5f}, {}, {1080, 1920});
    auto* backdrop = screen->AddComponent<engine::Image>();
    backdrop->color = BACKDROP;
    backdrop->raycastTarget = false;

    auto* title = engine::CreateUiObject(world, "Title", screen->transform(), {0.5f, 0.5f},
                                         {0, 260}, {900, 160});
    auto* titleText = title->AddComponent<engine::Text>("MINTPRESS");
    titleText->fontSize = 110;
    titleText->color = TITLE;
    titleText->raycastTarget = false;

    auto* barObject = engine::CreateUiObject(world, "LoadingBar", screen->transform(), {0.5f, 0.5f},
                                             {0, -420}, {760, 48});
    auto* track = barObject->AddComponent<engine::Image>();
    track->color = TRACK;
    track->raycastTarget = false;
    auto* bar = barObject->AddComponent<engine::Slider>();
    bar->SetValue(config.barStart);

    auto* label = engine::CreateUiObject(world, "LoadingText", screen->transform(), {0.5f, 0.5f},
                                         {0, -340}, {760, 70});
    // The first string comes from FakeLoadingText's own formatter at 0, so it must be given the
    // same totalMB as the counter below.
    auto* text =
        label->AddComponent<engine::Text>(game::FakeLoadingText::LoadingText(0, config.totalMB));
    text->fontSize = 44;
    text->raycastTarget = false;
    auto* counter = label->AddComponent<game::FakeLoadingText>();
    counter->_tmp = text;
    counter->totalMB = config.totalMB;
    counter->duration = config.duration;

    auto* loaderObject = world.CreateObject("LoadScene");
    // BuildSdkStartup's finish listener finds this component by type and calls StartLevel on it.
    auto* loader = loaderObject->AddComponent<game::LoadScene>();
    loader->bar = bar;
}

}  // namespace app
