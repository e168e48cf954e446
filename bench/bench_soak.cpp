// Memory soak: plays the real game through the simulator for many simulated hours with
// the SQLite store and the greedy bot (it buys, so the scene fills with printers, and it
// takes the rewarded ads; interstitials show on their own pacing), and samples resident
// memory after the first simulated minute and then at a steady interval (every simulated
// hour in the full 24-hour run). Memory must stay flat after the first minute.
//
//   bench_soak [--soak_hours=H] [benchmark flags]    (default 24 simulated hours)
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/desktop/DesktopPlatform.h"
#include "app/sim/Simulator.h"

namespace {

constexpr double DEFAULT_HOURS = 24;
constexpr int SAMPLES_PER_RUN = 24;  // one an hour in the full run
constexpr double KB_PER_MB = 1024;

double soakHours = DEFAULT_HOURS;

struct Memory {
    double rssMb = 0;
    double hwmMb = 0;
    double heapMb = 0;  // in use by malloc, to tell the heap's growth from the rest
};

// VmRSS is what the process holds now, VmHWM the most it ever held.
Memory ReadMemory() {
    Memory memory;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kb) == 1)
            memory.rssMb = kb / KB_PER_MB;
        else if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kb) == 1)
            memory.hwmMb = kb / KB_PER_MB;
    }
    const auto heap = ::mallinfo2();
    memory.heapMb = static_cast<double>(heap.uordblks + heap.hblkhd) / (KB_PER_MB * KB_PER_MB);
    return memory;
}

double FileMb(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<double>(size) / (KB_PER_MB * KB_PER_MB);
}

std::filesystem::path MakeDataFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mintpress-soak-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary data folder");
    return pattern;
}

void BM_Soak(benchmark::State& state) {
    const double totalMinutes = soakHours * 60;
    const int sampleEvery = std::clamp(static_cast<int>(totalMinutes / SAMPLES_PER_RUN), 1, 60);
    // The scene keeps growing until every printer slot is bought; the second half shows
    // what a full scene does over time.
    Memory firstMinute, halfway, last;
    double maxRss = 0, maxHeap = 0, maxWalMb = 0, maxStoreMb = 0, wall = 0, simulated = 0;
    int printers = 0, rewarded = 0, interstitials = 0, purchases = 0, errors = 0;

    for (auto _ : state) {
        const auto data = MakeDataFolder();
        app::SimOptions options;
        options.platform = app::DesktopPlatform();
        options.minutes = totalMinutes;
        options.bot = app::BotKind::Greedy;
        options.app.dataDir = data;
        options.onMinute = [&](app::GameApp& game, const app::TimelineRow& row) {
            const int minute = static_cast<int>(row.minute + 0.5);
            const bool isLast = minute >= static_cast<int>(totalMinutes);
            if (minute != 1 && minute % sampleEvery != 0 && !isLast)
                return;
            last = ReadMemory();
            if (minute == 1)
                firstMinute = last;
            if (minute <= totalMinutes / 2)
                halfway = last;
            maxRss = std::max(maxRss, last.rssMb);
            maxHeap = std::max(maxHeap, last.heapMb);
            const double walMb = FileMb(game.dataDir() / "prefs.sqlite3-wal");
            maxWalMb = std::max(maxWalMb, walMb);
            maxStoreMb = std::max(maxStoreMb, FileMb(game.dataDir() / "prefs.sqlite3"));
            std::cerr << fmt::format(
                "soak minute {:5d}: rss {:6.1f} MB  hwm {:6.1f} MB  heap {:6.2f} MB  "
                "wal {:5.2f} MB  printers {:2d}  level {:4d}  ads {}\n",
                minute, last.rssMb, last.hwmMb, last.heapMb, walMb, row.printers, row.level,
                row.adsWatched);
        };
        app::Simulator sim(options);
        const auto summary = sim.Run(nullptr);
        wall += summary.wallSeconds;
        simulated += summary.simulatedSeconds;
        printers = summary.printers;
        rewarded = summary.rewardedAds;
        interstitials = summary.interstitialAds;
        purchases = summary.purchases;
        errors = summary.errorLines;
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }

    state.counters["rss_after_first_minute_MB"] = firstMinute.rssMb;
    state.counters["peak_MB"] = ReadMemory().hwmMb;
    state.counters["growth_after_first_minute_MB"] = maxRss - firstMinute.rssMb;
    state.counters["growth_in_second_half_MB"] = last.rssMb - halfway.rssMb;
    state.counters["heap_after_first_minute_MB"] = firstMinute.heapMb;
    state.counters["heap_growth_after_first_minute_MB"] = maxHeap - firstMinute.heapMb;
    state.counters["wal_max_MB"] = maxWalMb;
    state.counters["store_max_MB"] = maxStoreMb;
    state.counters["wall_s"] = wall;
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["printers"] = printers;
    state.counters["rewarded_ads"] = rewarded;
    state.counters["interstitial_ads"] = interstitials;
    state.counters["purchases"] = purchases;
    state.counters["error_lines"] = errors;
}

// Takes --soak_hours=H out of the arguments before the benchmark library sees them.
bool TakeHours(int& argc, char** argv) {
    const char* prefix = "--soak_hours=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        char* end = nullptr;
        const double hours = std::strtod(argv[i] + std::strlen(prefix), &end);
        if (end == argv[i] + std::strlen(prefix) || *end != '\0' || !(hours > 0) ||
            hours > 24 * 30) {
            std::cerr << "bench_soak: --soak_hours wants a number of hours above 0 (got \""
                      << argv[i] + std::strlen(prefix) << "\")\n";
            return false;
        }
        soakHours = hours;
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!TakeHours(argc, argv))
        return 2;
    benchmark::RegisterBenchmark(fmt::format("BM_Soak/{}h", soakHours).c_str(), BM_Soak)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
