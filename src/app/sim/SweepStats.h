#pragma once

#include <cstdint>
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

// An estimate with its 95% interval from a seeded bootstrap (the same figures every time).
struct Interval {
    double estimate = 0, low = 0, high = 0;
    int count = 0;  // values (or pairs) it rests on
    bool valid = false;
    // The interval holds zero: the data cannot tell the difference from none.
    bool HoldsZero() const { return !valid || (low <= 0 && high >= 0); }
};

constexpr uint32_t BOOTSTRAP_SEED = 20240601;
constexpr int BOOTSTRAP_RESAMPLES = 2000;

Interval BootstrapMean(const std::vector<double>& values);
// The mean of b - a. Paired: a[i] and b[i] come from the same seed and the seeds are
// resampled together; otherwise each side is resampled on its own.
Interval BootstrapDifference(const std::vector<double>& a, const std::vector<double>& b,
                             bool paired);

// One per-minute series of a sweep: per minute, the band of the runs.
struct BandSeries {
    const char* id;
    const char* label;
    std::vector<double> minutes;
    std::vector<double> p10, p50, p90;
};

// What one run gives the comparisons, by seed.
struct RunFigures {
    unsigned seed = 0;
    std::vector<std::optional<double>> milestones;  // by VariantStats::milestoneList
    double revenue = 0;
    int sessions = 1;
    double calendarSeconds = 0;
    bool churned = false;
    int boosts = 0, lumpSums = 0, interstitials = 0;
    double bannerSeconds = 0;
    std::vector<double> dailyRevenue;
};

// The share of players still playing after `days` calendar days. A run that ended with
// its player still playing (at --days or --minutes) counts as playing until it ended and
// then drops out of the count (the Kaplan-Meier estimate), so a short run is not taken
// for a player who stayed. NaN where runs that ended early leave too few still watched
// (fewer than 3, or than a tenth of the runs) to tell.
double RetentionOf(const std::vector<RunFigures>& runs, double days);

// The runs of one tuning (and, for players, one segment), summed up.
struct VariantStats {
    std::string variant;
    std::string segment;  // empty for a named bot's runs
    std::string economyFile;
    std::string tuning;  // as RunResult::tuning
    std::vector<unsigned> seeds;
    std::vector<MilestoneInfo> milestoneList;
    std::vector<Percentiles> milestones;   // by milestoneList
    std::vector<int> reached;              // runs that reached each milestone
    std::vector<Interval> milestoneMeans;  // over the runs that reached it
    std::vector<BandSeries> bands;         // earned in all, per minute, printers, level, money
    Percentiles earnedTotal, earnedPerMinute, rewardedPerHour, interstitialPerHour, revenue;
    Interval revenuePerPlayer;
    std::vector<RunFigures> runs;  // by seed
    double simulatedSeconds = 0;
    double wallSeconds = 0;

    // "v2" or "v2 / casual": how tables and sentences name it.
    std::string Label() const;
    bool players() const { return !segment.empty(); }
};

// Groups the results by variant and segment, in the order they first appear; every group
// watches the milestones any of the runs watched.
std::vector<VariantStats> SummariseRuns(const std::vector<RunResult>& results);

// One figure of two groups compared over the seeds both ran (paired), or over all their
// runs when they share none.
Interval CompareMilestone(const VariantStats& a, const VariantStats& b, const std::string& id);
Interval CompareRevenue(const VariantStats& a, const VariantStats& b);
// RetentionOf b minus a, the seeds both ran resampled together (each side's own seeds when
// they share none).
Interval CompareRetention(const VariantStats& a, const VariantStats& b, double days);

}  // namespace app
