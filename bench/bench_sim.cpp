// Headless play speed: simulated seconds per wall second of the real game with 50 printers
// at the 0.5 s interval, saving every payment to the SQLite store.
#include <benchmark/benchmark.h>

#include <string>

#include "app/sim/Simulator.h"
#include "vaultkeep/Vaultkeep.h"

namespace {

void SeedFiftyFastPrinters(app::GameApp&) {
    using vaultkeep::Vaultkeep;
    Vaultkeep::SetInt("Printers", 50);
    for (int i = 1; i <= 50; ++i)
        Vaultkeep::SetFloat("Printer" + std::to_string(i) + "Timer", 0.5f);
    Vaultkeep::Save();
}

void BM_SimulatedPlay(benchmark::State& state) {
    const double minutes = static_cast<double>(state.range(0));
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        app::SimOptions options;
        options.minutes = minutes;
        options.bot = app::BotKind::Idle;
        options.prepare = SeedFiftyFastPrinters;
        app::Simulator sim(options);
        const auto summary = sim.Run(nullptr);
        simulated += summary.simulatedSeconds;
        wall += summary.wallSeconds;
        benchmark::DoNotOptimize(summary.money);
    }
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
}

}  // namespace

BENCHMARK(BM_SimulatedPlay)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
