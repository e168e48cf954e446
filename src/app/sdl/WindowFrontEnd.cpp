/*
 * Runs one game in a window by hooking the window into the script runner. The runner's frame
 * stepper runs a window frame, asks the runner to stop once the window is to close, plays the
 * sounds and then calls the frame-end callback. The settings gear acts on the sound board, the
 * saved preferences and the game's own vibration button. A listener on service calls notes the
 * watchdog's closing, which Run turns into an exit status of its own.
 */
#include "app/sdl/WindowFrontEnd.h"

#include "app/headless/ScriptCommands.h"
#include "game/haptics/VibrationManager.h"
#include "services/ServiceCallLog.h"

namespace app {

namespace {

WindowSettings WithScreenshotFolder(WindowSettings settings, const GameApp& app) {
    // A folder chosen by the caller wins; only an empty one falls back to the data folder.
    if (settings.screenshotFolder.empty())
        settings.screenshotFolder = app.dataDir() / "screenshots";
    return settings;
}

}  // namespace

// Members are built in the order the class declares them: scriptRunner reads framesPerSecond
// before settings is moved into gameWindow, so these two must not change places.
WindowFrontEnd::WindowFrontEnd(GameApp& app, std::ostream& out, WindowSettings settings)
    : app(app),
      scriptRunner(app, out, settings.framesPerSecond),
      gameWindow(app.world(), app.simulated().device,
                 WithScreenshotFolder(std::move(settings), app)),
      prefs(app.dataDir() / WindowPreferences::FILE_NAME) {
    soundBoard.SetMuted(!prefs.soundOn());
    scriptRunner.SetFrameStepper([this, &out](double seconds) {
        gameWindow.Frame(seconds);
        if (gameWindow.closeRequested())
            scriptRunner.RequestStop();
        AfterFrame();
        // Flushed before the callback, which can then count on this frame's lines being out.
        out.flush();
        if (frameEnd)
            frameEnd();
    });
    // The watchdog is the one part of the game that closes the app by itself.
    serviceListener =
        services::ServiceCallLog::AddListener([this](const services::ServiceEvent& e) {
            if (e.direction == services::ServiceEvent::Direction::Call && e.sdk == "android" &&
                e.op == "finishAndRemoveTask")
                closedOffline = true;
        });
    ConnectSettings();
    RegisterWindowCommands(scriptRunner, gameWindow);
}

void WindowFrontEnd::ConnectSettings() {
    auto& panel = gameWindow.settingsGear();
    panel.sound.state = [this]() -> std::optional<bool> {
        // No value, as opposed to false, tells "no device" from "muted".
        if (!sdlAudio.isOpen())
            return std::nullopt;
        return !soundBoard.isMuted();
    };
    panel.sound.unavailable = "no sound device";
    panel.sound.toggle = [this] {
        soundBoard.SetMuted(!soundBoard.isMuted());
        // The preference stores "on", the opposite of muted, and is read after the switch so that
        // the new state is saved.
        prefs.SetSoundOn(!soundBoard.isMuted());
    };
    panel.vibration.state = [this]() -> std::optional<bool> {
        // Looked up at each call, so no pointer is kept across scenes; without a manager there is
        // no state to show.
        auto* gate = app.world().FindFirstObjectByType<game::VibrationManager>(true);
        return gate ? std::optional<bool>(!gate->isOff) : std::nullopt;
    };
    // The very press a player gives the game's own vibration button.
    panel.vibration.toggle = [this] { PressButton("vibration", app); };
}

void WindowFrontEnd::AfterFrame() {
    for (SoundCue cue : cues.Next())
        soundBoard.Play(cue);
    cues.Follow(app.world());
}

int WindowFrontEnd::Run(std::istream* script) {
    const int code = script ? scriptRunner.Run(*script) : scriptRunner.RunUntilStopped();
    // Status 2, a script line that cannot run, outranks the watchdog's closing.
    if (!closedOffline || code == 2)
        return code;
    reason =
        "the connectivity watchdog closed the game: the device stayed offline past the grace "
        "period (exit status " +
        std::to_string(EXIT_CLOSED_OFFLINE) + ")";
    return EXIT_CLOSED_OFFLINE;
}

// The command keeps a reference to the window, which must live as long as the runner can run it. A
// returned text is the error message.
void RegisterWindowCommands(HeadlessRunner& runner, GameWindow& window) {
    runner.commands().Add(
        "screenshot", "screenshot F.png write what the window shows as a PNG picture",
        [&window](const auto& args, CommandContext&) -> std::optional<std::string> {
            if (args.size() != 1)
                return "takes one file name";
            const std::filesystem::path file = args[0];
            // The comparison is exact, so "shot.PNG" is refused.
            if (file.extension() != ".png")
                return "\"" + args[0] + "\" is not a .png file name";
            return window.Screenshot(file);
        });
}

}  // namespace app
