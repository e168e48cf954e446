#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>

#include "app/GameApp.h"
#include "app/headless/HeadlessRunner.h"
#include "engine/SqlitePrefsBackend.h"

namespace {

struct CommonOptions {
    std::string dataDir, product, device;
};

void AddCommonOptions(CLI::App* command, CommonOptions& o) {
    command->add_option("--data-dir", o.dataDir,
                        "Folder for saves and the preference store (default: "
                        "$XDG_DATA_HOME/mintpress or ~/.local/share/mintpress)");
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
        if (!file) {
            std::cerr << "mintpress: cannot read the script " << scriptPath << "\n";
            return 2;
        }
        script = &file;
    }
    app::GameApp game(ToAppOptions(common));
    app::HeadlessRunner runner(game, std::cout, fps);
    return runner.Run(*script);
}

}  // namespace

int main(int argc, char** argv) {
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
        "  wait S | frames N | pause | resume | quit | timescale X | state | prefs\n"
        "Output: one JSON line per log line, service call, notification and answer.");

    auto* play = cli.add_subcommand("play", "Open the game window (mouse = finger)");
    AddCommonOptions(play, common);
    play->add_option("--script", script, "Run script commands inside the window");

    auto* sim =
        cli.add_subcommand("sim", "Play long sessions with a bot to show the economy's curve");
    AddCommonOptions(sim, common);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    try {
        if (run->parsed())
            return RunHeadless(common, fps, script);
        if (play->parsed() || sim->parsed()) {
            std::cerr << "mintpress: this build has no "
                      << (play->parsed() ? "window" : "simulator") << " yet\n";
            return 1;
        }
    } catch (const app::ConfigError& e) {
        std::cerr << "mintpress: " << e.what() << "\n";
        return 1;
    } catch (const engine::PrefsStoreError& e) {
        std::cerr << "mintpress: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
