#pragma once

#include <SDL.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/present/CanvasView.h"
#include "app/present/DisplayList.h"
#include "app/present/GameScreen.h"
#include "app/present/RepaintGate.h"
#include "app/sdl/SdlCanvas.h"
#include "engine/World.h"
#include "services/SimulatedDevice.h"

namespace app {

struct WindowSettings {
    std::filesystem::path fontFile;          // empty: MINTPRESS_FONT, else the system's fonts
    std::filesystem::path screenshotFolder;  // where the S key saves pictures
    int framesPerSecond = 60;
    int width = 0, height = 0;  // 0: phone-shaped, fitted to the display
    std::string title = "mintpress";
};

// A portrait, phone-shaped desktop window onto one World. In the world's draw phase it
// replays what the GameScreen paints; it turns the left mouse button into the screen's
// pointer (in canvas points) and the developer keys into the screen's keys, takes
// screenshots, and holds each frame to its share of a second. A frame that would draw what
// is already shown (nothing changed or moves, the game is paused) is not drawn again. The canvas
// keeps its size whatever the window's; it is scaled to fit and letterboxed. One window at a time;
// it must be made, used and destroyed on the thread that steps the world.
class GameWindow {
  public:
    // Throws WindowError (no display, no font).
    // `device` is the simulated phone the developer keys and the overlay work on.
    GameWindow(engine::World& world, services::SimulatedDevice& device, WindowSettings settings);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Takes the window's events, runs one world frame of `seconds` (which draws), shows it
    // and waits out the rest of the frame.
    void Frame(double seconds);
    // The window was closed, or Esc was pressed.
    bool closeRequested() const { return closing; }

    // Draws the world as it is now and writes the canvas's area as a PNG picture.
    std::optional<std::string> Screenshot(const std::filesystem::path& file);
    // The picture the next screenshot to the screenshot folder gets.
    std::filesystem::path NextScreenshotFile() const;

    bool overlayShown() const { return screen.overlayShown(); }
    // The gear's panel; its owner supplies what the switches show and do.
    SettingsPanel& settingsGear() { return screen.settingsGear(); }
    const CanvasView& view() const { return canvasView; }
    // What the last paint drew, for checks.
    const DisplayList& lastPainted() const { return painted; }
    // How many frames were drawn and shown, for checks.
    int64_t framesShown() const { return shownCount; }
    // The feedback the window shows; subscribe to its onFeedback to hear of each event.
    GameFeedback& feedback() { return screen.feedback(); }

  private:
    // Paints the world; replays it when it differs from what is shown (or always: `force`).
    void Paint(bool force = false);
    void PumpEvents();
    void HandleKey(SDL_Keycode key);
    void HandleMouseButton(const SDL_MouseButtonEvent& e, bool down);
    void UpdateView();
    void HoldFrameRate();
    engine::Vector2 WindowToOutput(int x, int y) const;

    engine::World& world;
    WindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlCanvas> canvas;
    GameScreen screen;
    CanvasView canvasView;
    DisplayList painted;
    RepaintGate repaint;
    bool drewThisFrame = false;
    int64_t shownCount = 0;
    bool closing = false;
    Uint64 nextFrameAt = 0;
    std::deque<Uint64> recentFrames;
    int screenshotsTaken = 0;
};

}  // namespace app
