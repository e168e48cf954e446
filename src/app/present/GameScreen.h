#pragma once

#include <chrono>
#include <string>

#include "app/present/CanvasView.h"
#include "app/present/DevOverlay.h"
#include "app/present/DisplayList.h"
#include "app/present/FrontEnd.h"
#include "app/present/GameFeedback.h"
#include "app/present/GameHudSkin.h"
#include "app/present/SettingsPanel.h"
#include "app/present/UiPointerRouter.h"
#include "engine/World.h"
#include "services/SimulatedDevice.h"

namespace app {

// The game's screen, whatever shows it: each paint it fills a display list from the World
// (the 3-D scene from the active camera with the game's feedback over it, the HUD in its
// skin, the level banner, the settings gear, the developer overlay and a short notice) and
// fits its texts with the front end's measure; the front end replays the list. It takes the
// primary pointer in canvas points (the settings panel first, then the world's input and the
// UI's buttons) and the developer keys. Made, used and destroyed on the thread that steps
// the World; `device` is the simulated phone the keys and the overlay work on.
class GameScreen {
  public:
    // The developer keys a front end maps its keyboard to.
    enum class Key { Overlay, Network, AdFill, Faster, Slower, Sound, Pause };
    static constexpr std::chrono::milliseconds NOTICE_TIME{1500};

    GameScreen(engine::World& world, services::SimulatedDevice& device);
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // Paints the World as it is now into `list` (cleared first), its texts fitted for `view`.
    // While the app is paused it leaves the list as its first paused paint left it.
    void Paint(DisplayList& list, TextMeasure& measure, const CanvasView& view);

    // The finger went down at a canvas point; ignored while it is already down.
    void PointerDown(engine::Vector2 point);
    // The finger lifted (a point off the canvas is brought to its nearest edge first).
    void PointerUp(engine::Vector2 point);
    void PointerMove(engine::Vector2 point);
    bool pointerHeld() const { return held; }

    void Press(Key key);
    // A short message at the bottom of the canvas, for a moment.
    void ShowNotice(std::string text);
    // For the overlay: the front end's measured frame rate.
    void SetFramesPerSecond(float fps) { framesPerSecond = fps; }

    bool overlayShown() const { return overlayVisible; }
    // The gear's panel; its owner supplies what the switches show and do.
    SettingsPanel& settingsGear() { return settingsPanel; }
    // The feedback shown; subscribe to its onFeedback to hear of each event.
    GameFeedback& feedback() { return gameFeedback; }

  private:
    void StepTimeScale(int direction);

    engine::World& world;
    services::SimulatedDevice& device;
    DevOverlay overlay;
    GameFeedback gameFeedback;
    GameHudSkin hudSkin{gameFeedback};
    SettingsPanel settingsPanel;
    UiPointerRouter uiPointer;
    bool overlayVisible = false;
    bool held = false;
    float framesPerSecond = 0;
    std::string notice;
    std::chrono::steady_clock::time_point noticeUntil{};
    bool stillPicture = false;  // paused, and the paused picture is painted
    std::chrono::steady_clock::time_point stillUntil{};
};

}  // namespace app
