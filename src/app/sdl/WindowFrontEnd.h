#pragma once

#include <istream>
#include <ostream>

#include "app/GameApp.h"
#include "app/headless/HeadlessRunner.h"
#include "app/sdl/GameWindow.h"

namespace app {

// `mintpress play`: one GameApp in a window. It runs the same command table and writes
// the same JSON lines as the headless runner, plus `screenshot FILE.png`. Without a script
// it plays until the window closes; with one it runs the script inside the window and
// quits at its end. Closing the window, Esc, `quit` and the game's own quit request all
// end the run through the app's shutdown, which flushes every save.
class WindowFrontEnd {
  public:
    // Throws WindowError when no window can open.
    WindowFrontEnd(GameApp& app, std::ostream& out, WindowSettings settings);

    // Returns the exit status: the game's quit code, or 2 after a script line that cannot run.
    int Run(std::istream* script);

    HeadlessRunner& runner() { return scriptRunner; }
    GameWindow& window() { return gameWindow; }

  private:
    HeadlessRunner scriptRunner;
    GameWindow gameWindow;
};

// The `screenshot FILE.png` script command of a window.
void RegisterWindowCommands(HeadlessRunner& runner, GameWindow& window);

}  // namespace app
