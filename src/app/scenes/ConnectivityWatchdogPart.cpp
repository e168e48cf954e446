/*
 * Creates the object that watches the internet connection, copies its timing and switches from the
 * SDK settings, and gives it a hidden full-screen panel with the offline message. The panel is a
 * child of the watchdog's object, so hiding it leaves the watchdog itself active.
 */
#include "app/scenes/SceneParts.h"
#include "app/scenes/SdkSceneConfig.h"
#include "engine/UI.h"
#include "sdk/internet/InternetManager.h"

namespace app {

namespace {

// Over the HUD and the consent form; full-screen ads still draw over it.
constexpr int OFFLINE_PANEL_SORTING_ORDER = 2000;

// A full-screen panel over the game, hidden (inactive, scale 0) until the watchdog shows it.
engine::GameObject* BuildOfflinePanel(engine::World& world, engine::Transform* parent,
                                      const std::string& message) {
    auto* panel = world.CreateObject("OfflinePanel", parent);
    auto* rect = panel->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {1080, 1920};
    // Set on the panel's own rectangle; the message is its child and is given no order of its own.
    rect->sortingOrder = OFFLINE_PANEL_SORTING_ORDER;
    panel->AddComponent<engine::Image>()->color = {0.05f, 0.05f, 0.08f, 0.92f};
    auto* label = world.CreateObject("OfflinePanelText", panel->transform());
    label->AddComponent<engine::RectTransform>()->sizeDelta = {900, 400};
    auto* text = label->AddComponent<engine::Text>(message);
    text->fontSize = 56;
    text->raycastTarget = false;
    // Showing the panel takes two steps, activating it and restoring its scale; either one alone
    // leaves it invisible.
    panel->transform()->localScale = {0, 0, 0};
    panel->SetActive(false);
    return panel;
}

}  // namespace

void BuildConnectivityWatchdog(engine::World& world, const SceneContext& context) {
    const SdkSceneConfig& config = context.settings.sdk;
    auto* object = world.CreateObject("InternetManager");
    auto* watchdog = object->AddComponent<Brevalt::SDK::InternetManager>();
    watchdog->checkInterval = config.checkInterval;
    watchdog->useGracePeriod = config.useGracePeriod;
    watchdog->gracePeriod = config.gracePeriod;
    watchdog->isInternetCheckerEnabled = config.isInternetCheckerEnabled;
    watchdog->uiPanel = BuildOfflinePanel(world, object->transform(), config.offlinePanelText);
}

}  // namespace app
