// Headless play speed: simulated seconds per CPU second of the process (user + system, which
// the machine's load does not inflate the way it does wall time), and per wall second.
// The greedy runs are `mintpress sim` without a data folder: the saves stay in memory. The
// fifty-printer run saves every payment of 50 printers at the 0.5 s floor, into SQLite or
// into memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/desktop/DesktopPlatform.h"
#include "app/sim/Simulator.h"
#include "vaultkeep/Vaultkeep.h"

namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Play(benchmark::State& state, app::SimOptions options) {
    double simulated = 0, wall = 0, cpu = 0;
    for (auto _ : state) {
        app::Simulator sim(options);
        const double cpuBefore = ProcessCpuSeconds();
        const auto summary = sim.Run(nullptr);
        cpu += ProcessCpuSeconds() - cpuBefore;
        simulated += summary.simulatedSeconds;
        wall += summary.wallSeconds;
        benchmark::DoNotOptimize(summary.money);
        state.counters["printers"] = summary.printers;
    }
    state.counters["sim_s_per_cpu_s"] = cpu > 0 ? simulated / cpu : 0;
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["cpu_s"] = cpu;
}

// `mintpress sim --minutes N --bot greedy`.
void BM_GreedyPlay(benchmark::State& state) {
    app::SimOptions options;
    options.platform = app::DesktopPlatform();
    options.minutes = static_cast<double>(state.range(0));
    options.bot = app::BotKind::Greedy;
    Play(state, options);
}
BENCHMARK(BM_GreedyPlay)->Arg(120)->Arg(600)->Iterations(1)->Unit(benchmark::kSecond);

void SeedFiftyFastPrinters(app::GameApp&) {
    using vaultkeep::Vaultkeep;
    Vaultkeep::SetInt("Printers", 50);
    for (int i = 1; i <= 50; ++i)
        Vaultkeep::SetFloat("Printer" + std::to_string(i) + "Timer", 0.5f);
    Vaultkeep::Save();
}

// 60 minutes of the idle bot with 50 printers at the floor; argument 1: the SQLite store in
// a data folder, 0: no data folder, the saves in memory.
void BM_FiftyPrintersAtTheFloor(benchmark::State& state) {
    const bool onDisk = state.range(0) != 0;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("mintpress-bench-sim-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    app::SimOptions options;
    options.platform = app::DesktopPlatform();
    options.minutes = 60;
    options.bot = app::BotKind::Idle;
    options.prepare = SeedFiftyFastPrinters;
    if (onDisk)
        options.app.dataDir = folder;
    Play(state, options);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FiftyPrintersAtTheFloor)
    ->ArgName("sqlite")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
