// Headless runner play speed: the real game driven by a script of taps, purchases and state
// lines, its JSON lines written to a pipe that another thread drains as an automation
// driver would, saving to the SQLite store. Measures what writing each line through costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/GameApp.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/headless/HeadlessRunner.h"

namespace {

namespace fs = std::filesystem;

// Each round adds seven commands, so 300 rounds after the opening wait make 2101 lines, whose
// frames commands alone ask for 6000 frames.
std::string Script(int rounds) {
    std::string script = "wait 2\n";
    for (int i = 0; i < rounds; ++i)
        script += "tap\ntap\nstate\npress add_printer\npress speed\nframes 20\nstate\n";
    return script;
}

void BM_HeadlessPlayToAPipe(benchmark::State& state) {
    const int rounds = static_cast<int>(state.range(0));
    const auto dir =
        fs::temp_directory_path() / ("mintpress-bench-headless-" + std::to_string(::getpid()));
    double simulated = 0, wall = 0;
    long long lines = 0, bytes = 0;
    for (auto _ : state) {
        // Every iteration starts from an empty data folder, so no run loads the saves of the one
        // before.
        fs::remove_all(dir);
        int ends[2];
        if (::pipe(ends) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        // Reading has to run alongside the game: a pipe holds a limited amount, and a full one
        // would block the writer. The loop ends when read returns 0, once no write end is open.
        std::thread reader([&, fd = ends[0]] {
            char buffer[65536];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                bytes += n;
                for (ssize_t i = 0; i < n; ++i)
                    lines += buffer[i] == '\n';
            }
            ::close(fd);
        });
        {
            // Opening the descriptor's path gives the stream a write end of its own. With the
            // original closed next, the stream's destructor at the end of this block brings the
            // reader its end of file; a write end left open would hang the join.
            std::ofstream out("/proc/self/fd/" + std::to_string(ends[1]));
            ::close(ends[1]);
            app::AppOptions options;
            options.dataDir = dir;
            app::GameApp game(options, app::DesktopPlatform());
            app::HeadlessRunner runner(game, out);
            std::istringstream script(Script(rounds));
            // The clock starts after the game and script are built, so start-up construction is
            // not counted.
            const auto started = std::chrono::steady_clock::now();
            runner.Run(script);
            wall +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            simulated += game.world().time().realtimeSinceStartup;
        }
        // Only after the join are the reader's line and byte counts complete.
        reader.join();
    }
    fs::remove_all(dir);
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["lines_per_s"] = wall > 0 ? lines / wall : 0;
    state.counters["bytes_per_line"] = lines > 0 ? double(bytes) / lines : 0;
}

}  // namespace

BENCHMARK(BM_HeadlessPlayToAPipe)->Arg(300)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
