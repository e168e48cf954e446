/*
 * Parses the command line and runs one of three subcommands: a scripted headless run, the game
 * window or the economy simulation. Parsing fills locals of main, and the shared options become
 * AppOptions just before they are used. No game is built until parsing has succeeded, and a script
 * that cannot be opened also ends the run before that point. Each mode returns an exit status,
 * while configuration, preference-store and window errors thrown on the way become one line on
 * standard error and a failure status.
 */
#include <CLI/CLI.hpp>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/ExitStatus.h"
#include "app/GameApp.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/headless/HeadlessRunner.h"
#include "app/sim/SimCommand.h"
#include "commandline/CommandLineError.h"
#include "engine/PrefsBackend.h"
#include "vaultkeep/DamagedImages.h"
#ifdef MINTPRESS_WINDOW
#include "app/sdl/WindowFrontEnd.h"
#include "app/window/PlayLog.h"
#include "app/window/WindowError.h"
#endif

namespace {

// Each string stays empty when its option is not given. One object can serve all the subcommands
// because exactly one of them is parsed per run.
struct CommonOptions {
    std::string dataDir, product, device, scene, economy;
};

// The options are bound to `o` by reference and written during the parse, so `o` must live at
// least until then.
void AddCommonOptions(CLI::App* command, CommonOptions& o) {
    // An empty value (an unset shell variable) would fall back on the player's own saves.
    const CLI::Validator namesAFolder(
        [](const std::string& value) {
            // CLI11 takes a returned text as the error message and an empty string as a pass.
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
    command->add_option("--scene", o.scene, "Scene content (default: config/scene.json)")
        ->check(CLI::ExistingFile);
    command
        ->add_option("--economy", o.economy,
                     "Economy tuning: prices, steps, level lengths, rewards "
                     "(default: config/economy.json)")
        ->check(CLI::ExistingFile);
}

// CLI11's own range check calls "nan" and "1e3" out of range and reads "0x10" as 16: a rate
// is a plain whole number here, and the message says what is wanted.
CLI::Validator WholeNumberFrom1To(int most, const std::string& what) {
    return CLI::Validator(
        [most, what](const std::string& value) {
            // from_chars does not accept a plus sign, so one is skipped: "+60" is checked as 60,
            // while a lone "+" leaves nothing to parse and fails.
            const char* begin = value.data() + (value.rfind('+', 0) == 0 ? 1 : 0);
            const char* end = value.data() + value.size();
            int n = 0;
            const auto [ptr, ec] = std::from_chars(begin, end, n);
            // "1e3" stops at the "e" with n = 1 and "0x10" at the "x" with n = 0, so the end check
            // rejects both. With `most` at 1000, "1000" passes and "1001" does not.
            if (begin == end || ec != std::errc() || ptr != end || n < 1 || n > most)
                return "\"" + value + "\" is not a whole number of " + what + " from 1 to " +
                       std::to_string(most);
            return std::string();
        },
        "1.." + std::to_string(most));
}

// Empty paths are passed on unchanged; no default is filled in here.
app::AppOptions ToAppOptions(const CommonOptions& o) {
    app::AppOptions options;
    options.dataDir = o.dataDir;
    options.productFile = o.product;
    options.deviceFile = o.device;
    options.sceneFile = o.scene;
    options.economyFile = o.economy;
    return options;
}

// The script a run reads: standard input for "-", else the file opened into `file`; false
// (with the message said) when the file cannot be read.
bool OpenScript(const std::string& scriptPath, std::ifstream& file, std::istream*& script) {
    if (scriptPath == "-") {
        script = &std::cin;
        return true;
    }
    file.open(scriptPath);
    // A folder opens as a stream that reads as empty.
    if (!file || std::filesystem::is_directory(scriptPath)) {
        std::cerr << "mintpress: cannot read the script " << scriptPath << "\n";
        return false;
    }
    // `script` points at the caller's stream, so `file` must outlive every use of it.
    script = &file;
    return true;
}

// The stream, the game and the runner are declared in order of dependence. They are destroyed in
// reverse, so the runner goes before the game and the stream it refers to.
int RunHeadless(const CommonOptions& common, int fps, const std::string& scriptPath) {
    std::ifstream file;
    std::istream* script = nullptr;
    if (!OpenScript(scriptPath, file, script))
        return app::EXIT_USAGE;

    // The log's lines go to standard output as JSON; this one is worth a line of its own.
    vaultkeep::DamagedImages::SetNotice(
        [](const std::string& warning) { std::cerr << "mintpress: " << warning << "\n"; });
    // The notice is installed before this line so that a warning raised while the game is being
    // built is printed too.
    app::GameApp game(ToAppOptions(common), app::DesktopPlatform());
    app::HeadlessRunner runner(game, std::cout, fps);
    return game.ExitStatus(runner.Run(*script));
}

#ifdef MINTPRESS_WINDOW
int RunWindow(const CommonOptions& common, const std::string& scriptPath, const std::string& font,
              bool logToStdout) {
    std::ifstream file;
    std::istream* script = nullptr;  // none: the player alone drives the window
    if (!scriptPath.empty() && !OpenScript(scriptPath, file, script))
        return app::EXIT_USAGE;
    app::GameApp game(ToAppOptions(common), app::DesktopPlatform());
    // Declared before the front end so that it is destroyed after it: the front end is given the
    // log's stream, and its frame callback holds a reference to `log`. It stays empty when the
    // lines go to standard output.
    std::optional<app::PlayLog> log;
    if (!logToStdout)
        log.emplace(game.dataDir(), std::cerr);
    else
        vaultkeep::DamagedImages::SetNotice(
            [](const std::string& warning) { std::cerr << "mintpress: " << warning << "\n"; });
    app::WindowSettings settings;
    settings.fontFile = font;
    app::WindowFrontEnd frontEnd(game, log ? log->lines() : std::cout, settings);
    if (log) {
        log->Announce();
        frontEnd.OnFrameEnd([&log] { log->EndFrame(); });
    }
    // A sound problem is only reported; the game still runs.
    if (!frontEnd.audio().problem().empty())
        std::cerr << "mintpress: " << frontEnd.audio().problem() << "\n";
    // Kept as a copy from before the run, so that the check afterwards can tell a new problem from
    // this one and does not print the same text twice.
    const auto settingsProblem = frontEnd.preferences().problem();
    if (settingsProblem)
        std::cerr << "mintpress: " << *settingsProblem << "\n";
    const int code = frontEnd.Run(script);
    // A change the player made that could not be written.
    if (const auto& problem = frontEnd.preferences().problem();
        problem && problem != settingsProblem)
        std::cerr << "mintpress: " << *problem << "\n";
    // The reason is only printed; the exit status still comes from `code`.
    if (const auto& why = frontEnd.endReason())
        std::cerr << "mintpress: " << *why << "\n";
    return game.ExitStatus(code);
}
#endif

}  // namespace

// Errors a user can cause are caught below; anything else is a fault that should stop loudly.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    CLI::App cli{
        "mintpress - an idle game of money printers.\n"
        "  mintpress play                 open the game window\n"
        "  mintpress run --headless ...   run the game without a window, driven by a script\n"
        "  mintpress sim --minutes N      play long sessions with a bot and chart the economy\n"
        "  mintpress sim --compare A B --seeds 1..32 --jobs 8 --report r.html\n"
        "                                 compare two economy files over many runs"};
    cli.footer(app::EXIT_STATUS_HELP);
    // Exactly one subcommand must be given, so the bare program name is a usage error.
    cli.require_subcommand(1);
    cli.set_version_flag("--version", std::string("mintpress ") + MINTPRESS_VERSION,
                         "Print the program's name and version, then exit");

    // The options below are bound to these locals by reference and cli.parse fills them in. One
    // whose option is absent keeps its initial value, so `fps` stays 60.
    CommonOptions common;
    int fps = 60;
    std::string script;

    auto* run =
        cli.add_subcommand("run", "Run the game headless from a script (automation, QA, CI)");
    bool headless = false;
    // Only the flag's presence matters: required() makes the parse fail without it, and
    // RunHeadless is not told its value.
    run->add_flag("--headless", headless, "Run without a window (required)")->required();
    AddCommonOptions(run, common);
    run->add_option("--fps", fps, "Frames per second of real time (default 60)")
        ->check(WholeNumberFrom1To(1000, "frames per second"));
    run->add_option("--script", script, "Script file, or - for standard input")->required();
    // The command list is taken from a freshly made set of script parts, so the help follows what
    // is registered and needs no running game.
    run->footer("Script commands, one per line ('#' starts a comment):\n" +
                app::HeadlessScriptParts().commands().Usage() +
                "Output: one JSON line per log line, service call, notification and answer.\n" +
                app::EXIT_STATUS_HELP);

    auto* play = cli.add_subcommand("play", "Open the game window (mouse = finger)");
    AddCommonOptions(play, common);
    // Shares `script` with the run subcommand, but is optional here: left empty, it makes
    // RunWindow start without a script.
    play->add_option("--script", script,
                     "Run script commands inside the window (those of run --headless, plus "
                     "screenshot FILE.png); the game quits at the script's end");
    bool logToStdout = false;
    play->add_flag("--log-stdout", logToStdout,
                   "Print the JSON lines on standard output, as run --headless does (default: "
                   "into <data-dir>/play-log.jsonl, with warnings and errors on standard error)");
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
        "  M    sound on / off (also the gear at the top left: sound and vibration)\n"
        "  Esc  quit (saves are flushed)\n"
        "Sound on or off is kept in <data-dir>/window-settings.json.\n" +
        std::string(app::EXIT_STATUS_HELP));

    auto* sim =
        cli.add_subcommand("sim", "Play long sessions with a bot to show the economy's curve");
    AddCommonOptions(sim, common);
    app::SimCommandOptions simOptions;
    app::AddSimOptions(*sim, simOptions);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also reports these requests by throwing, with exit code 0; cli.exit prints the
        // text asked for and returns that code.
        if (e.get_exit_code() == 0)  // --help, --version
            return cli.exit(e);
        // A usage error exits 2, as a script line that cannot run does.
        std::cerr << "mintpress: " << commandline::DescribeCommandLineError(cli, e)
                  << "\nRun with --help for more information.\n";
        return app::EXIT_USAGE;
    }

    try {
        if (run->parsed())
            return RunHeadless(common, fps, script);
#ifdef MINTPRESS_WINDOW
        if (play->parsed())
            return RunWindow(common, script, font, logToStdout);
#endif
        if (sim->parsed())
            return app::RunSimCommand(simOptions, ToAppOptions(common), app::DesktopPlatform());
        // Reached only in a build without MINTPRESS_WINDOW, since otherwise the branch above has
        // returned. The subcommand and its options are declared in both builds, so `play` still
        // parses here and gets this explanation instead of a usage error.
        if (play->parsed()) {
            std::cerr << "mintpress: this build has no window (built with MINTPRESS_WINDOW=OFF)\n";
            return app::EXIT_FAILED;
        }
    } catch (const app::ConfigError& e) {
        std::cerr << "mintpress: " << e.what() << "\n";
        return app::EXIT_FAILED;
    } catch (const engine::PrefsStoreError& e) {
        std::cerr << "mintpress: " << e.what() << "\n";
        return app::EXIT_FAILED;
    }
#ifdef MINTPRESS_WINDOW
    catch (const app::WindowError& e) {
        std::cerr << "mintpress: " << e.what() << "\n";
        return app::EXIT_FAILED;
    }
#endif
    return app::EXIT_OK;
}
