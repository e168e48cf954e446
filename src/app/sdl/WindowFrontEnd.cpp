#include "app/sdl/WindowFrontEnd.h"

namespace app {

namespace {

WindowSettings WithScreenshotFolder(WindowSettings settings, const GameApp& app) {
    if (settings.screenshotFolder.empty())
        settings.screenshotFolder = app.dataDir() / "screenshots";
    return settings;
}

}  // namespace

WindowFrontEnd::WindowFrontEnd(GameApp& app, std::ostream& out, WindowSettings settings)
    : scriptRunner(app, out, settings.framesPerSecond),
      gameWindow(app.world(), WithScreenshotFolder(std::move(settings), app)) {
    scriptRunner.SetFrameStepper([this](double seconds) {
        gameWindow.Frame(seconds);
        if (gameWindow.closeRequested())
            scriptRunner.RequestStop();
    });
    RegisterWindowCommands(scriptRunner, gameWindow);
}

int WindowFrontEnd::Run(std::istream* script) {
    return script ? scriptRunner.Run(*script) : scriptRunner.RunUntilStopped();
}

void RegisterWindowCommands(HeadlessRunner& runner, GameWindow& window) {
    runner.commands().Add(
        "screenshot", "screenshot F.png write what the window shows as a PNG picture",
        [&window](const auto& args, CommandContext&) -> std::optional<std::string> {
            if (args.size() != 1)
                return "takes one file name";
            const std::filesystem::path file = args[0];
            if (file.extension() != ".png")
                return "\"" + args[0] + "\" is not a .png file name";
            return window.Screenshot(file);
        });
}

}  // namespace app
