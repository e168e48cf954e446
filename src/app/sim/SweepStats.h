#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/sim/RunResult.h"

namespace app {

// The 10th, 50th and 90th percentile of a set of runs. A milestone a run never reached
// counts as later than every reached one, so a p50 is "not reached" when half the runs
// never got there.
struct Percentiles {
    std::optional<double> p10, p50, p90;
};

// Linear interpolation between the order statistics; nullopt stands for "never".
Percentiles PercentilesOf(std::vector<std::optional<double>> values);

// One per-minute series of a sweep: per minute, the band of the runs.
struct BandSeries {
    const char* id;
    const char* label;
    std::vector<double> minutes;
    std::vector<double> p10, p50, p90;
};

// The runs of one tuning, summed up.
struct VariantStats {
    std::string variant;
    std::string economyFile;
    std::vector<unsigned> seeds;
    std::vector<Percentiles> milestones;  // by MilestoneList()
    std::vector<int> reached;             // runs that reached each milestone
    std::vector<BandSeries> bands;        // earned in all, per minute, printers, level, money
    Percentiles earnedTotal, earnedPerMinute, rewardedPerHour, interstitialPerHour, revenue;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
};

// Groups the results by variant, in the order the variants first appear.
std::vector<VariantStats> SummariseRuns(const std::vector<RunResult>& results);

}  // namespace app
