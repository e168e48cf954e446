#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "app/ExitStatus.h"
#include "app/GameApp.h"
#include "app/headless/HeadlessRunner.h"
#include "app/present/SoundBoard.h"
#include "app/present/SoundCues.h"
#include "app/sdl/GameWindow.h"
#include "app/sdl/SdlAudio.h"
#include "app/window/WindowPreferences.h"
#include "engine/Subscription.h"

namespace app {

// `mintpress play`: one GameApp in a window. It runs the same command table and writes
// the same JSON lines as the headless runner, plus `screenshot FILE.png`. Without a script
// it plays until the window closes; with one it runs the script inside the window and
// quits at its end. Closing the window, Esc, `quit` and the game's own quit request all
// end the run through the app's shutdown, which flushes every save. After each frame it
// plays the sound effects of what happened; the settings gear mutes them (remembered in the
// data folder's window settings) and switches the game's vibration as its button does.
class WindowFrontEnd {
  public:
    // The run ended because the connectivity watchdog closed the app (offline too long).
    static constexpr int EXIT_CLOSED_OFFLINE = app::EXIT_CLOSED_OFFLINE;

    // Throws WindowError when no window can open.
    WindowFrontEnd(GameApp& app, std::ostream& out, WindowSettings settings);

    // Returns the exit status: the game's quit code, 2 after a script line that cannot run,
    // or EXIT_CLOSED_OFFLINE.
    int Run(std::istream* script);
    // Why the run ended, when it was not the player's or the script's doing.
    const std::optional<std::string>& endReason() const { return reason; }
    // Runs after every frame, when every line of it is written.
    void OnFrameEnd(std::function<void()> callback) { frameEnd = std::move(callback); }

    HeadlessRunner& runner() { return scriptRunner; }
    GameWindow& window() { return gameWindow; }
    SoundBoard& sound() { return soundBoard; }
    const SdlAudio& audio() const { return sdlAudio; }
    WindowPreferences& preferences() { return prefs; }

  private:
    void AfterFrame();
    void ConnectSettings();

    GameApp& app;
    HeadlessRunner scriptRunner;
    GameWindow gameWindow;
    WindowPreferences prefs;
    SdlAudio sdlAudio;
    SoundBoard soundBoard{sdlAudio};
    SoundCues cues;
    std::function<void()> frameEnd;
    bool closedOffline = false;
    std::optional<std::string> reason;
    engine::Subscription serviceListener;  // last: ended before what it sets
};

// The `screenshot FILE.png` script command of a window.
void RegisterWindowCommands(HeadlessRunner& runner, GameWindow& window);

}  // namespace app
