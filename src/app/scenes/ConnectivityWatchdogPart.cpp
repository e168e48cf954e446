#include "app/scenes/SceneParts.h"
#include "engine/UI.h"
#include "sdk/internet/InternetManager.h"

namespace app {

namespace {

// Over the HUD and the consent form; full-screen ads still draw over it.
constexpr int OFFLINE_PANEL_SORTING_ORDER = 2000;

float NonNegative(const ConfigFile& scene, const std::string& path, float def) {
    const double value = scene.Number(path, def);
    if (value < 0)
        scene.Fail(path, "must not be negative");
    return static_cast<float>(value);
}

// A full-screen panel over the game, hidden (inactive, scale 0) until the watchdog shows it.
engine::GameObject* BuildOfflinePanel(engine::World& world, engine::Transform* parent,
                                      const std::string& message) {
    auto* panel = world.CreateObject("OfflinePanel", parent);
    auto* rect = panel->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {1080, 1920};
    rect->sortingOrder = OFFLINE_PANEL_SORTING_ORDER;
    panel->AddComponent<engine::Image>()->color = {0.05f, 0.05f, 0.08f, 0.92f};
    auto* label = world.CreateObject("OfflinePanelText", panel->transform());
    label->AddComponent<engine::RectTransform>()->sizeDelta = {900, 400};
    auto* text = label->AddComponent<engine::Text>(message);
    text->fontSize = 56;
    text->raycastTarget = false;
    panel->transform()->localScale = {0, 0, 0};
    panel->SetActive(false);
    return panel;
}

}  // namespace

void BuildConnectivityWatchdog(engine::World& world, const SceneContext& context) {
    const auto& scene = context.scene;
    auto* object = world.CreateObject("InternetManager");
    auto* watchdog = object->AddComponent<Brevalt::SDK::InternetManager>();
    watchdog->checkInterval = NonNegative(scene, "startup.internetManager.checkInterval", 60);
    watchdog->useGracePeriod = scene.Flag("startup.internetManager.useGracePeriod", true);
    watchdog->gracePeriod = NonNegative(scene, "startup.internetManager.gracePeriod", 10);
    watchdog->isInternetCheckerEnabled =
        scene.Flag("startup.internetManager.isInternetCheckerEnabled", false);
    watchdog->uiPanel = BuildOfflinePanel(
        world, object->transform(),
        scene.String("startup.offlinePanelText",
                     "No internet connection.\nConnect to the internet to keep playing."));
}

}  // namespace app
