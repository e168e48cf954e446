/*
 * Builds one frame by painting layers from back to front into a single display list: scene,
 * feedback, HUD, popup, offline card, banner, settings, developer overlay, notice. The texts are
 * fitted last. Pointer events go to the settings panel first, and what it does not take is passed
 * to both the world's input queue and the UI router. While the app is paused, Paint keeps the list
 * as it is, so a handler whose effect must show then clears stillPicture. Notices run on the
 * steady clock, so they end on time at any time scale.
 */
#include "app/present/GameScreen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "app/present/OfflineCountdown.h"
#include "app/present/RewardPopup.h"
#include "app/present/ScenePainter.h"
#include "app/present/TextFitter.h"
#include "app/present/UiPainter.h"

namespace app {

namespace {

// Ascending order matters: StepTimeScale moves by index, so Faster is one place to the right and
// Slower one to the left.
constexpr std::array<float, 8> TIME_SCALES = {0, 0.25f, 0.5f, 1, 2, 4, 8, 16};

// A consent form, the offline panel or a full-screen ad covers the game.
bool FullScreenPageShown(const engine::World& world) {
    constexpr int PAGE_SORTING_ORDER = 1000;
    for (auto* object : world.Objects()) {
        if (object->IsDestroyed() || !object->activeInHierarchy())
            continue;
        const auto* rect = object->GetComponent<engine::RectTransform>();
        if (!rect || rect->sortingOrder < PAGE_SORTING_ORDER)
            continue;
        // The one unit of slack lets a page pass whose width falls just short of the screen
        // through rounding.
        if (rect->ScreenRect().width >= static_cast<float>(engine::Screen::width()) - 1)
            return true;
    }
    return false;
}

}  // namespace

GameScreen::GameScreen(engine::World& world, services::SimulatedDevice& device)
    : world(world), device(device) {}

void GameScreen::Paint(DisplayList& list, TextMeasure& measure, const CanvasView& view) {
    // Paused, the game is in the background: its picture stays as it was when it paused,
    // until a key, the pointer or the notice's end changes what the screen shows.
    const auto clock = std::chrono::steady_clock::now();
    // An emptied list is painted again even while paused, because there is no picture left to
    // keep.
    if (world.applicationPaused() && stillPicture && clock < stillUntil && !list.ops().empty())
        return;
    stillPicture = world.applicationPaused();
    // With a notice up, the paused picture holds only until the notice ends; the next paint then
    // drops the notice, and the picture after that holds without limit.
    stillUntil = noticeUntil > clock ? noticeUntil : std::chrono::steady_clock::time_point::max();
    list.Clear();
    // Runs before the scene painter and the HUD skin, since both draw from gameFeedback.
    gameFeedback.Observe(world);
    ScenePainter::Paint(world, list, &gameFeedback.sceneOffsets(), gameFeedback.viewpoint(),
                        &gameFeedback.labelEmphasis());
    gameFeedback.PaintScene(world, list);
    hudSkin.SetHeld(uiPointer.held());
    UiPainter::Paint(world, list, &hudSkin);
    // The popup goes into the list after the HUD, so it would lie on top of a full-screen page;
    // the banner below is tested for the same reason.
    if (!FullScreenPageShown(world))
        RewardPopup::Paint(world, hudSkin, list);
    PaintOfflinePanel(world, list);
    if (FullScreenPageShown(world))
        gameFeedback.HoldBanner();
    else
        gameFeedback.PaintBanner(list);
    settingsPanel.Paint(world, list);
    if (overlayVisible) {
        DevOverlay::Status status;
        status.network = device.networkReachable();
        status.adFill = device.adsFill("rewarded");
        status.timeScale = world.time().timeScale;
        status.paused = world.applicationPaused();
        status.framesPerSecond = framesPerSecond;
        overlay.Paint(list, status);
    }
    if (!notice.empty() && std::chrono::steady_clock::now() < noticeUntil)
        DevOverlay::PaintNotice(list, notice);
    // Comes after every layer so that the overlay's and the notice's texts are fitted too.
    TextFitter::Fit(list, measure, view.scale);
}

void GameScreen::PointerDown(engine::Vector2 point) {
    stillPicture = false;
    if (held)
        return;
    // A press the panel takes leaves held false, so the matching PointerUp returns early and the
    // world never gets an up without a down.
    if (settingsPanel.Press(world, point))
        return;
    held = true;
    world.input().QueuePointerDown(point);
    uiPointer.PointerDown(world, point);
}

void GameScreen::PointerUp(engine::Vector2 point) {
    if (!held)
        return;
    held = false;
    point.x = std::clamp(point.x, 0.0f, static_cast<float>(engine::Screen::width()));
    point.y = std::clamp(point.y, 0.0f, static_cast<float>(engine::Screen::height()));
    world.input().QueuePointerUp(point);
    uiPointer.PointerUp(world, point);
}

void GameScreen::PointerMove(engine::Vector2 point) {
    // Moves are queued whether or not the finger is down, and they leave a paused picture as it
    // is.
    world.input().QueuePointerMove(point);
}

void GameScreen::Press(Key key) {
    stillPicture = false;
    switch (key) {
        case Key::Overlay:
            overlayVisible = !overlayVisible;
            break;
        case Key::Network:
            device.SetNetworkReachable(!device.networkReachable());
            ShowNotice(device.networkReachable() ? "network on" : "network off");
            break;
        case Key::AdFill: {
            const bool fill = !device.adsFill("rewarded");
            device.SetAdsFill(fill);
            ShowNotice(fill ? "ad fill on" : "ad fill off");
            break;
        }
        case Key::Faster:
            StepTimeScale(+1);
            break;
        case Key::Slower:
            StepTimeScale(-1);
            break;
        case Key::Sound:
            // No state callback, an empty state or no toggle callback leaves the key without
            // effect. The state is read before the toggle, so a true value announces "sound off".
            if (auto on = settingsPanel.sound.state ? settingsPanel.sound.state() : std::nullopt;
                on && settingsPanel.sound.toggle) {
                settingsPanel.sound.toggle();
                ShowNotice(*on ? "sound off" : "sound on");
            }
            break;
        case Key::Pause:
            world.SetApplicationPaused(!world.applicationPaused());
            ShowNotice(world.applicationPaused() ? "paused" : "resumed");
            break;
    }
}

// Starts from the nearest listed scale, because the world's scale may lie between two of them. A
// tie keeps the lower one: at 3, both 2 and 4 are 1 away, so 2 is chosen, and Faster gives 4 while
// Slower gives 1.
void GameScreen::StepTimeScale(int direction) {
    const float current = world.time().timeScale;
    // the nearest step, then one along
    size_t at = 0;
    for (size_t i = 1; i < TIME_SCALES.size(); ++i)
        if (std::fabs(TIME_SCALES[i] - current) < std::fabs(TIME_SCALES[at] - current))
            at = i;
    // The index becomes a signed int first, so a step down from 0 gives -1 and clamps to 0 instead
    // of wrapping round. At either end the scale stays put and the notice still shows.
    const int next =
        std::clamp(static_cast<int>(at) + direction, 0, static_cast<int>(TIME_SCALES.size()) - 1);
    world.time().timeScale = TIME_SCALES[next];
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "time scale %gx", static_cast<double>(TIME_SCALES[next]));
    ShowNotice(buffer);
}

// A new notice replaces the current one and restarts its time; clearing stillPicture lets it
// appear while the app is paused.
void GameScreen::ShowNotice(std::string text) {
    notice = std::move(text);
    stillPicture = false;
    noticeUntil = std::chrono::steady_clock::now() + NOTICE_TIME;
}

}  // namespace app
