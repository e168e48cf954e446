/*
 * Drives the game from a script, or frame by frame until it stops, and writes what happens as
 * lines of JSON. Run starts the app, then reads one command at a time and calls its handler, which
 * acts on the app and may run frames through the same runner. Log entries and service events reach
 * the output through listeners set in the constructor, so they appear among the lines that
 * commands write. Finish shuts the app down and gives the exit code.
 */
#include "app/headless/HeadlessRunner.h"

#include <cmath>
#include <limits>

#include "app/ExitStatus.h"
#include "app/headless/AdCommands.h"
#include "app/headless/EconomyCommands.h"
#include "app/headless/LevelCommands.h"
#include "app/headless/Script.h"
#include "app/headless/StartupCommands.h"
#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "engine/Time.h"
#include "services/ServiceCallLog.h"
#include "vaultkeep/PrefsRecordsJson.h"

namespace app {

nlohmann::ordered_json PrefsRecordsJson() {
    auto records = nlohmann::ordered_json::array();
    for (auto& record : engine::PlatformPrefs::Store().Records())
        records.push_back(vaultkeep::RecordJson(record));
    return records;
}

// A rate of zero or less becomes 60, which keeps the division in RunFrames valid.
HeadlessRunner::HeadlessRunner(GameApp& app, std::ostream& out, int framesPerSecond)
    : app(app), out(out), fps(framesPerSecond > 0 ? framesPerSecond : 60) {
    // This callback and the service listener capture `this`, so neither may be called once the
    // runner is gone. Nothing in Emit may write to the log, as that would lead back here.
    logSink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& text) {
        Emit("log", {{"level", engine::LogLevelName(level)}, {"text", text}});
    });
    serviceListener =
        services::ServiceCallLog::AddListener([this](const services::ServiceEvent& e) {
            const bool call = e.direction == services::ServiceEvent::Direction::Call;
            Emit(call ? "call" : "notify", {{"sdk", e.sdk}, {"op", e.op}, {"args", e.args}});
        });
}

// Stamps the line with the frame and clocks, then copies the fields over it. A field named "type",
// "frame", "t" or "rt" would replace the stamp, so state reporters have to use other names. Bytes
// that are not valid UTF-8 are replaced in the output; with the library's default handling, dump
// would throw on them.
void HeadlessRunner::Emit(const std::string& type, nlohmann::ordered_json fields) {
    const auto& clock = app.world().time();
    nlohmann::ordered_json line;
    line["type"] = type;
    line["frame"] = clock.frameCount;
    line["t"] = clock.time;
    line["rt"] = clock.realtimeSinceStartup;
    for (auto& [key, value] : fields.items())
        line[key] = value;
    // Written through at once: a reader of a pipe sees every line as it happens, and a run
    // that is killed leaves its output whole up to its last frame.
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n'
        << std::flush;
}

// The reporters write into one shared object in turn, so two that used the same top-level key
// would overwrite each other.
nlohmann::ordered_json HeadlessRunner::StateLine() {
    nlohmann::ordered_json state;
    state["scene"] = app.world().scenes().GetActiveScene().buildIndex;
    for (const auto& reporter : parts.stateReporters())
        reporter(state, app);
    return state;
}

// Checks for a stop before every frame, so fewer than `count` frames may run. When a frame stepper
// is set, it is called in place of app.Step and receives the same fixed time step.
void HeadlessRunner::RunFrames(long long count) {
    const double dt = 1.0 / fps;
    for (long long i = 0; i < count && !stopped(); ++i) {
        if (frameStepper)
            frameStepper(dt);
        else
            app.Step(dt);
    }
}

// Part of a frame counts as a whole one: 0.51 seconds at 60 frames a second is 30.6 frames and
// runs 31. The small subtraction absorbs floating-point excess, so a product of 18.000000000000004
// still gives 18 frames and not 19.
void HeadlessRunner::RunSeconds(double seconds) {
    RunFrames(static_cast<long long>(std::ceil(seconds * fps - 1e-9)));
}

// A script error ends the run at once with EXIT_USAGE. `quit`, the end of the script and a stopped
// run all go on to Finish, which decides the code.
int HeadlessRunner::Run(std::istream& script) {
    app.Start();
    int number = 0;
    while (!stopped()) {
        const auto next = ReadScriptLine(script, number);
        if (!next)
            break;
        const ScriptLine& line = *next;
        // Handled ahead of the lookup because it has to leave this loop, while a handler can
        // return only an error or success.
        if (line.command == "quit") {
            if (!line.args.empty()) {
                Emit("error", {{"line", line.number}, {"text", "quit takes no arguments"}});
                return EXIT_USAGE;
            }
            break;
        }
        const auto* handler = parts.commands().Find(line.command);
        if (!handler) {
            Emit("error",
                 {{"line", line.number}, {"text", "unknown command \"" + line.command + "\""}});
            return EXIT_USAGE;
        }
        CommandContext context{app, *this};
        if (auto error = (*handler)(line.args, context)) {
            Emit("error", {{"line", line.number}, {"text", line.command + ": " + *error}});
            return EXIT_USAGE;
        }
    }
    return Finish();
}

// Runs frames one at a time with no script to end it, so the loop lasts until stopped() turns
// true.
int HeadlessRunner::RunUntilStopped() {
    app.Start();
    while (!stopped())
        RunFrames(1);
    return Finish();
}

// A run that ends without a quit request, for example because its script ran out, gives 0. The
// code is read from the world before Shutdown.
int HeadlessRunner::Finish() {
    const int code = app.world().quitRequested() ? app.world().exitCode() : 0;
    app.Shutdown();
    return code;
}

ScriptParts HeadlessScriptParts() {
    ScriptParts parts;
    RegisterRunnerCommands(parts);
    RegisterEconomyCommands(parts);
    RegisterStartupCommands(parts);
    RegisterLevelCommands(parts);
    RegisterAdCommands(parts);
    // Parts of the game add their commands and state fields here.
    return parts;
}

namespace {

// "at most 1000000 seconds of run time, 60000000 frames at 60 frames a second"
std::string MostPerCommand(int fps) {
    // Kept in long long so that the frame count below does not overflow an int: at 3000 frames a
    // second it is 3000000000.
    const auto seconds = static_cast<long long>(HeadlessRunner::MOST_SECONDS_PER_COMMAND);
    return "at most " + std::to_string(seconds) + " seconds of run time, " +
           std::to_string(seconds * fps) + " frames at " + std::to_string(fps) + " frames a second";
}

}  // namespace

void RegisterRunnerCommands(ScriptParts& parts) {
    auto& c = parts.commands();
    // Gives back either the number or an error text, never both, so a handler must check the error
    // before it reads the number.
    auto oneNumber =
        [](const std::vector<std::string>& args,
           const char* what) -> std::pair<std::optional<double>, std::optional<std::string>> {
        if (args.size() != 1)
            return {std::nullopt, std::string("takes one ") + what};
        auto v = ParseNumber(args[0]);
        if (!v)
            return {std::nullopt, "\"" + args[0] + "\" is not a number"};
        return {v, std::nullopt};
    };
    c.Add("wait", "wait S          run frames until S more seconds of real time have passed",
          [oneNumber](const auto& args, CommandContext& ctx) -> std::optional<std::string> {
              auto [v, error] = oneNumber(args, "number of seconds");
              if (error)
                  return error;
              if (*v < 0)
                  return "seconds must not be negative";
              // Refusing large values here also keeps the frame count that RunSeconds casts to
              // long long within range.
              if (*v > HeadlessRunner::MOST_SECONDS_PER_COMMAND)
                  return "\"" + args[0] + "\" seconds are more than one command may run (" +
                         MostPerCommand(ctx.runner.framesPerSecond()) + ")";
              ctx.runner.RunSeconds(*v);
              return std::nullopt;
          });
    c.Add("frames",
          "frames N        run N frames (one wait or frames runs at most 1000000 s of run time)",
          [](const auto& args, CommandContext& ctx) -> std::optional<std::string> {
              if (args.size() != 1)
                  return "takes one number of frames";
              auto n = ParseWholeNumber(args[0]);
              if (!n || *n < 0)
                  return "\"" + args[0] + "\" is not a whole number of frames";
              const int fps = ctx.runner.framesPerSecond();
              // Compared as seconds, so the limit in frames follows the frame rate: at 60 a
              // second, 60000000 frames are accepted and 60000001 are refused.
              if (static_cast<double>(*n) / fps > HeadlessRunner::MOST_SECONDS_PER_COMMAND)
                  return "\"" + args[0] + "\" frames are more than one command may run (" +
                         MostPerCommand(fps) + ")";
              ctx.runner.RunFrames(*n);
              return std::nullopt;
          });
    c.Add("pause", "pause           the app goes to the background",
          [](const auto& args, CommandContext& ctx) -> std::optional<std::string> {
              if (!args.empty())
                  return "takes no arguments";
              // Takes effect between frames and runs none itself; later `wait` and `frames`
              // commands still step the app.
              ctx.app.world().SetApplicationPaused(true);
              return std::nullopt;
          });
    c.Add("resume", "resume          the app comes back",
          [](const auto& args, CommandContext& ctx) -> std::optional<std::string> {
              if (!args.empty())
                  return "takes no arguments";
              ctx.app.world().SetApplicationPaused(false);
              return std::nullopt;
          });
    c.Add("timescale", "timescale X     the engine's time scale (0 or more)",
          [oneNumber](const auto& args, CommandContext& ctx) -> std::optional<std::string> {
              auto [v, error] = oneNumber(args, "time scale");
              if (error)
                  return error;
              if (*v < 0)
                  return "the time scale must not be negative";
              // Has to come before the cast below, since converting a double beyond the range of
              // float is undefined behaviour.
              if (*v > std::numeric_limits<float>::max())
                  return "the time scale is too large";
              ctx.app.world().time().timeScale = static_cast<float>(*v);
              return std::nullopt;
          });
    c.Add("state", "state           print one state line",
          [](const auto& args, CommandContext& ctx) -> std::optional<std::string> {
              if (!args.empty())
                  return "takes no arguments";
              // Runs no frame, so the line shows the game as the previous command left it.
              ctx.runner.Emit("state", ctx.runner.StateLine());
              return std::nullopt;
          });
    c.Add("prefs", "prefs           print every platform-preference record",
          [](const auto& args, CommandContext& ctx) -> std::optional<std::string> {
              if (!args.empty())
                  return "takes no arguments";
              ctx.runner.Emit("prefs", {{"records", PrefsRecordsJson()}});
              return std::nullopt;
          });
    c.Add("press",
          "press NAME      pointer down, click and pointer up on the button of that name shown "
          "in the scene: add_printer merge speed bill income double_income reward_claim "
          "reward_close vibration consent_accept consent_decline",
          [](const auto& args, CommandContext& ctx) -> std::optional<std::string> {
              if (args.size() != 1)
                  return "takes one button name";
              // Passes on the app but not the runner, so unlike `tap` this handler does not call
              // RunFrames. A script that needs frames after the press asks for them with `frames`
              // or `wait`.
              return PressButton(args[0], ctx.app);
          });
    // Run acts on `quit` before it looks for a handler, so from a script this one is not reached;
    // the entry still lists the command with its description.
    c.Add("quit", "quit            quit the game (also at the end of the script)",
          [](const auto&, CommandContext&) -> std::optional<std::string> { return std::nullopt; });
}

}  // namespace app
