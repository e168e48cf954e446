#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/headless/ScriptCommands.h"
#include "engine/Subscription.h"

namespace app {

// Runs the game from the loading scene on, one script command per line, in frames of
// a fixed real duration, and writes JSON lines: log lines, service calls and
// notifications, answers to `state` and `prefs`, and an error line for a script line
// that cannot run (exit status 2). The end of the script quits as `quit` does. Each line is
// written through as it is made, and the script is read a line at a time as it runs, so a
// driver on a pipe can wait for an answer before it sends the next command.
// The window front end drives the same runner: it replaces how a frame runs and stops the
// run when its window closes.
class HeadlessRunner {
  public:
    HeadlessRunner(GameApp& app, std::ostream& out, int framesPerSecond = 60);

    int Run(std::istream& script);
    // Runs frames until the game or the front end stops the run, then quits as `quit` does.
    int RunUntilStopped();

    void RunFrames(long long count);
    // Frames until `seconds` more of real time have passed.
    void RunSeconds(double seconds);
    // Writes one line, with the type, frame and clocks in front.
    void Emit(const std::string& type, nlohmann::ordered_json fields);
    nlohmann::ordered_json StateLine();
    bool stopped() const { return stopRequested || app.world().quitRequested(); }
    // Ends the run at the next frame, as the end of the script does.
    void RequestStop() { stopRequested = true; }
    // How one frame runs; by default the app steps alone.
    void SetFrameStepper(std::function<void(double seconds)> stepper) {
        frameStepper = std::move(stepper);
    }
    int framesPerSecond() const { return fps; }

    // The most run time one `wait` or `frames` command may run: about eleven and a half days,
    // far beyond any session, and small enough that a frame count never overflows.
    static constexpr double MOST_SECONDS_PER_COMMAND = 1e6;

    ScriptCommands& commands() { return parts.commands(); }
    void AddStateReporter(StateReporter reporter) { parts.AddStateReporter(std::move(reporter)); }

  private:
    int Finish();

    GameApp& app;
    std::ostream& out;
    int fps;
    ScriptParts parts = HeadlessScriptParts();
    std::function<void(double)> frameStepper;
    bool stopRequested = false;
    // Last: ended before anything their lines reach.
    engine::Subscription logSink;
    engine::Subscription serviceListener;
};

// The commands that need no game: wait, frames, pause, resume, timescale, state, prefs,
// press, quit.
void RegisterRunnerCommands(ScriptParts& parts);

// Preference records as the tools print them.
nlohmann::ordered_json PrefsRecordsJson();

}  // namespace app
