#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/GameApp.h"
#include "app/headless/HeadlessRunner.h"
#include "app/sim/SimCommand.h"
#include "engine/SqlitePrefsBackend.h"
#ifdef MINTPRESS_WINDOW
#include "app/sdl/WindowError.h"
#include "app/sdl/WindowFrontEnd.h"
#endif

namespace {

struct CommonOptions {
    std::string dataDir, product, device;
};

void AddCommonOptions(CLI::App* command, CommonOptions& o) {
    // An empty value (an unset shell variable) would fall back on the player's own saves.
    const CLI::Validator namesAFolder(
        [](const std::string& value) {
            return value.empty() ? std::string("must name a folder") : std::string();
        },
        "FOLDER");
    command
        ->add_option("--data-dir", o.dataDir,
                     "Folder for saves and the preference store (default: "
                     "$XDG_DATA_HOME/mintpress or ~/.local/share/mintpress)")
        ->check(namesAFolder);
    command
        ->add_option("--product", o.product, "Account configuration (default: config/product.json)")
        ->check(CLI::ExistingFile);
    command
        ->add_option("--device", o.device,
                     "Simulated device profile (default: config/device/default.json)")
        ->check(CLI::ExistingFile);
}

app::AppOptions ToAppOptions(const CommonOptions& o) {
    app::AppOptions options;
    options.dataDir = o.dataDir;
    options.productFile = o.product;
    options.deviceFile = o.device;
    return options;
}

int RunHeadless(const CommonOptions& common, int fps, const std::string& scriptPath) {
    std::ifstream file;
    std::istream* script = &std::cin;
    if (scriptPath != "-") {
        file.open(scriptPath);
        // A folder opens as a stream that reads as empty.
        if (!file || std::filesystem::is_directory(scriptPath)) {
            std::cerr << "mintpress: cannot read the script " << scriptPath << "\n";
            return 2;
        }
        script = &file;
    }
    app::GameApp game(ToAppOptions(common));
    app::HeadlessRunner runner(game, std::cout, fps);
    return runner.Run(*script);
}

#ifdef MINTPRESS_WINDOW
int RunWindow(const CommonOptions& common, const std::string& scriptPath, const std::string& font) {
    std::ifstream file;
    std::istream* script = nullptr;
    if (scriptPath == "-") {
        script = &std::cin;
    } else if (!scriptPath.empty()) {
        file.open(scriptPath);
        // A folder opens as a stream that reads as empty.
        if (!file || std::filesystem::is_directory(scriptPath)) {
            std::cerr << "mintpress: cannot read the script " << scriptPath << "\n";
            return 2;
        }
        script = &file;
    }
    app::GameApp game(ToAppOptions(common));
    app::WindowSettings settings;
    settings.fontFile = font;
    app::WindowFrontEnd frontEnd(game, std::cout, settings);
    return frontEnd.Run(script);
}
#endif

}  // namespace

// Errors a user can cause are caught below; anything else is a fault that should stop loudly.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    CLI::App cli{
        "mintpress - an idle game of money printers.\n"
        "  mintpress play                 open the game window\n"
        "  mintpress run --headless ...   run the game without a window, driven by a script\n"
        "  mintpress sim --minutes N      play long sessions with a bot and chart the economy"};
    cli.require_subcommand(1);

    CommonOptions common;
    int fps = 60;
    std::string script;

    auto* run =
        cli.add_subcommand("run", "Run the game headless from a script (automation, QA, CI)");
    bool headless = false;
    run->add_flag("--headless", headless, "Run without a window (required)")->required();
    AddCommonOptions(run, common);
    run->add_option("--fps", fps, "Frames per second of real time (default 60)")
        ->check(CLI::Range(1, 1000));
    run->add_option("--script", script, "Script file, or - for standard input")->required();
    run->footer(
        "Script commands, one per line ('#' starts a comment):\n"
        "  wait S                       run frames until S more seconds of real time passed\n"
        "  frames N                     run N frames\n"
        "  tap [X Y]                    tap a screen point (default: the play field's centre)\n"
        "  press NAME                   press a button: add_printer merge speed bill income\n"
        "                               double_income reward_claim reward_close vibration\n"
        "                               consent_accept consent_decline\n"
        "  network on|off               the simulated device's reachability\n"
        "  ads fill on|off              whether the simulated ad network fills\n"
        "  ads on|off                   the game's ads switch (interstitials and banner)\n"
        "  ad interstitial|rewarded|banner reward|close|click|fail-show\n"
        "  pause | resume | quit        application pause notifications, quitting\n"
        "  timescale X                  the engine's time scale\n"
        "  social hide|show             the social service covers / uncovers the game\n"
        "  remote-config KEY VALUE | remote-config ready | remote-config update\n"
        "  state | prefs                print one state line / every preference record\n"
        "Output: one JSON line per log line, service call, notification and answer.");

    auto* play = cli.add_subcommand("play", "Open the game window (mouse = finger)");
    AddCommonOptions(play, common);
    play->add_option("--script", script,
                     "Run script commands inside the window (those of run --headless, plus "
                     "screenshot FILE.png); the game quits at the script's end");
    std::string font;
    play->add_option("--font", font,
                     "TrueType font for every text (default: $MINTPRESS_FONT, else DejaVu Sans "
                     "from fonts-dejavu-core)");
    play->footer(
        "The mouse is the finger. Keys:\n"
        "  F1   developer overlay (network, ad fill, time scale, FPS, latest log lines)\n"
        "  N    toggle the simulated network        A    toggle ad fill\n"
        "  + -  faster / slower time scale          P    pause / resume the app\n"
        "  S    screenshot into <data-dir>/screenshots\n"
        "  Esc  quit (saves are flushed)");

    auto* sim =
        cli.add_subcommand("sim", "Play long sessions with a bot to show the economy's curve");
    AddCommonOptions(sim, common);
    app::SimCommandOptions simOptions;
    app::AddSimOptions(*sim, simOptions);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A usage error exits 2, as a script line that cannot run does; --help exits 0.
        return cli.exit(e) == 0 ? 0 : 2;
    }

    try {
        if (run->parsed())
            return RunHeadless(common, fps, script);
#ifdef MINTPRESS_WINDOW
        if (play->parsed())
            return RunWindow(common, script, font);
#endif
        if (sim->parsed())
            return app::RunSimCommand(simOptions, ToAppOptions(common));
        if (play->parsed()) {
            std::cerr << "mintpress: this build has no window (built with MINTPRESS_WINDOW=OFF)\n";
            return 1;
        }
    } catch (const app::ConfigError& e) {
        std::cerr << "mintpress: " << e.what() << "\n";
        return 1;
    } catch (const engine::PrefsStoreError& e) {
        std::cerr << "mintpress: " << e.what() << "\n";
        return 1;
    }
#ifdef MINTPRESS_WINDOW
    catch (const app::WindowError& e) {
        std::cerr << "mintpress: " << e.what() << "\n";
        return 1;
    }
#endif
    return 0;
}
