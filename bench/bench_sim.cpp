// Headless play speed: simulated seconds per CPU second of the process (user + system, which
// the machine's load does not inflate the way it does wall time), and per wall second.
// The greedy runs are `mintpress sim` without a data folder: the saves stay in memory. The
// fifty-printer run saves every payment of 50 printers at the 0.5 s floor, into SQLite or
// into memory. The note journeys are the frame's own work without the game or the save
// store: notes made from a template, flown along chained tweens and destroyed. The sweep
// is `mintpress sim --sweep` with its report, run as its own process, at 1, 2 and 4 jobs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/desktop/DesktopPlatform.h"
#include "app/sim/Simulator.h"
#include "app/sim/SweepRunner.h"
#include "engine/Prefab.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"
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

// A printer's note path: from a template of a sheet and eleven hidden faces, six legs each
// re-parented to the next anchor, turned and moved (or hopped), each leg started by the
// last one's completion; the note is destroyed at the end.
struct NotePath {
    engine::World& world;
    engine::Prefab note;
    std::vector<engine::Transform*> anchors;
    float leg = 0.25f;

    void Leg(engine::GameObject* n, size_t index) {
        engine::Transform* t = n->transform();
        if (index == anchors.size()) {
            engine::GameObject::Destroy(n);
            return;
        }
        t->SetParent(anchors[index], true);
        auto& tweens = world.tweens();
        tweens.LocalRotate(t, engine::Quaternion::identity(), leg)->SetEase(engine::Ease::Linear);
        auto step = index % 2 ? tweens.LocalJump(t, engine::Vector3::zero(), 0.3f, 1, leg)
                              : tweens.LocalMove(t, engine::Vector3::zero(), leg);
        step->SetEase(engine::Ease::Linear).OnComplete([this, n, index] { Leg(n, index + 1); });
    }
};

engine::Prefab NoteTemplate() {
    return engine::Prefab([](engine::World& world, engine::Transform* parent) {
        auto* note = world.CreateObject("note", parent);
        note->AddComponent<engine::Renderer>(
            std::vector<engine::MaterialRef>{std::make_shared<engine::Material>("note")},
            engine::MeshShape::Note);
        for (int k = 0; k <= 10; ++k) {
            auto* face = world.CreateObject("face" + std::to_string(k), note->transform());
            face->AddComponent<engine::Text>("$" + std::to_string(k));
            face->SetActive(false);
        }
        return note;
    });
}

// 50 printers each starting a note every `range(0)` milliseconds of 1/60 s frames.
void BM_NoteJourneys(benchmark::State& state) {
    constexpr int PRINTERS = 50;
    constexpr double FRAME = 1.0 / 60;
    const double interval = static_cast<double>(state.range(0)) / 1000;
    const double seconds = 600;
    double simulated = 0, cpu = 0;
    size_t notes = 0;
    for (auto _ : state) {
        engine::World world;
        NotePath path{world, NoteTemplate(), {}};
        for (int a = 0; a <= 6; ++a) {
            auto* anchor = world.CreateObject("anchor" + std::to_string(a));
            anchor->transform()->localPosition = {0.3f * a, 1, 0};
            anchor->transform()->localRotation = engine::Quaternion::Euler(0, 15.0f * a, 0);
            path.anchors.push_back(anchor->transform());
        }
        const double cpuBefore = ProcessCpuSeconds();
        double nextNote = 0;
        for (double now = 0; now < seconds; now += FRAME) {
            for (; nextNote <= now; nextNote += interval / PRINTERS) {
                auto* n = path.note.Instantiate(world, path.anchors[0]);
                path.Leg(n, 1);
                ++notes;
            }
            world.Step(FRAME);
        }
        cpu += ProcessCpuSeconds() - cpuBefore;
        simulated += seconds;
        benchmark::DoNotOptimize(world.ObjectCount());
    }
    state.counters["sim_s_per_cpu_s"] = cpu > 0 ? simulated / cpu : 0;
    state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_NoteJourneys)
    ->ArgName("interval_ms")
    ->Arg(2000)
    ->Arg(500)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

double ChildrenCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Four tunings (the shipped one and three values of a field) times 8 seeds of 30 minutes,
// `range(0)` runs at a time; `speedup` is the wall time of one job at a time over this one's
// (when the one-job run came first).
void BM_SweepJobs(benchmark::State& state) {
    constexpr int RUNS = 32;
    constexpr double MINUTES = 30;
    const int jobs = static_cast<int>(state.range(0));
    static double oneJobWall = 0;
    const auto program = app::SelfExecutable().parent_path() / "mintpress";
    const auto folder = std::filesystem::temp_directory_path() /
                        ("mintpress-bench-sweep-" + std::to_string(::getpid()));
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const app::Job sweep{
            "sweep",
            {"sim", "--minutes", std::to_string(MINUTES), "--sweep",
             "upgrades.speed.finalStep=4000,5000,6000", "--seeds", "1..8", "--jobs",
             std::to_string(jobs), "--report", (folder / "sweep.html").string()},
            folder / "sweep.log"};
        const double cpuBefore = ChildrenCpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        const auto failures = app::RunJobs(program, {sweep}, 1, nullptr);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        cpu += ChildrenCpuSeconds() - cpuBefore;
        if (!failures.empty()) {
            state.SkipWithError(failures.front().c_str());
            break;
        }
    }
    std::filesystem::remove_all(folder);
    if (jobs == 1)
        oneJobWall = wall;
    const double simulated = RUNS * MINUTES * 60 * state.iterations();
    state.counters["runs_per_wall_s"] = wall > 0 ? RUNS * state.iterations() / wall : 0;
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["sim_s_per_cpu_s"] = cpu > 0 ? simulated / cpu : 0;
    state.counters["speedup"] = oneJobWall > 0 && wall > 0 ? oneJobWall / wall : 0;
}
BENCHMARK(BM_SweepJobs)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
