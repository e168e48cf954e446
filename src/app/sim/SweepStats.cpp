/*
 * Condenses the runs of a sweep into percentiles per variant. Results are grouped by variant name
 * and ordered by seed, then each group yields milestone times, end-of-run totals and a per-minute
 * band for each charted metric. All of these go through the same quantile code, where a missing
 * value is stored as infinity so that it sorts after every real one and turns back into nullopt on
 * the way out.
 */
#include "app/sim/SweepStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

namespace {

constexpr double NEVER = std::numeric_limits<double>::infinity();

// Interpolates between order statistics; a quantile beyond the share of runs that reached
// the value at all is "never".
std::optional<double> Quantile(const std::vector<double>& sorted, double q) {
    if (sorted.empty())
        return std::nullopt;
    const auto reached =
        std::count_if(sorted.begin(), sorted.end(), [](double v) { return !std::isinf(v); });
    // With 10 runs of which 4 reached the value, the median needs 5 and is "never"; the 10th
    // percentile needs 1 and is still a number.
    if (q * sorted.size() > reached)
        return std::nullopt;
    // The position runs from 0 to size - 1: for 4 values the median lies at 1.5, halfway between
    // the second and the third. A single value is its own neighbour, hence the cap on `high`.
    const double at = q * (sorted.size() - 1);
    const size_t low = static_cast<size_t>(std::floor(at));
    const size_t high = std::min(low + 1, sorted.size() - 1);
    const double a = sorted[low], b = sorted[high], fraction = at - low;
    if (std::isinf(a))
        return std::nullopt;
    // Interpolating towards infinity would give infinity, so the last finite value stands instead.
    // With 5 of 10 runs there, the median lies at 4.5 and returns the fifth time.
    return std::isinf(b) || fraction == 0 ? a : a + (b - a) * fraction;
}

Percentiles OfNumbers(std::vector<double> values) {
    std::vector<std::optional<double>> v(values.begin(), values.end());
    return PercentilesOf(std::move(v));
}

struct Metric {
    const char* id;
    const char* label;
    double (*read)(const TimelineRow&);
};

// Each entry becomes one band per variant, in this order. The bands keep the id and label as plain
// pointers, so these must stay string literals or other storage that lasts.
const Metric METRICS[] = {
    {"earned_total", "Earned in all", [](const TimelineRow& r) { return r.earnedTotal; }},
    {"earned_per_minute", "Earned per minute",
     [](const TimelineRow& r) { return r.earnedPerMinute; }},
    {"printers", "Printers", [](const TimelineRow& r) { return double(r.printers); }},
    {"level", "Level", [](const TimelineRow& r) { return double(r.level); }},
    {"money", "Balance", [](const TimelineRow& r) { return r.money; }},
};

// Runs may differ in length: minute k takes its percentiles from just the runs that have a row k,
// so the tail of a band can rest on fewer runs than its start.
BandSeries Band(const Metric& metric, const std::vector<const RunResult*>& runs) {
    BandSeries band{metric.id, metric.label, {}, {}, {}, {}};
    size_t longest = 0;
    for (const auto* r : runs)
        longest = std::max(longest, r->timeline.size());
    for (size_t k = 0; k < longest; ++k) {
        std::vector<double> values;
        double minute = 0;
        for (const auto* r : runs)
            if (k < r->timeline.size()) {
                values.push_back(metric.read(r->timeline[k]));
                // The label comes from the last run that has this row; the runs are expected to
                // sample the same minutes at the same index.
                minute = r->timeline[k].minute;
            }
        const Percentiles p = OfNumbers(values);
        band.minutes.push_back(minute);
        band.p10.push_back(p.p10.value_or(0));
        band.p50.push_back(p.p50.value_or(0));
        band.p90.push_back(p.p90.value_or(0));
    }
    return band;
}

// Needs at least one run, since the economy file is taken from the first; SummariseRuns meets this
// because each name it passes on comes from a result.
VariantStats Summarise(const std::string& variant, const std::vector<const RunResult*>& runs) {
    VariantStats v;
    v.variant = variant;
    v.economyFile = runs.front()->economyFile;
    const size_t count = MilestoneList().size();
    // Indexed by milestone first and run second, so that each inner list can go to PercentilesOf
    // as it is.
    std::vector<std::vector<std::optional<double>>> times(count);
    v.reached.assign(count, 0);
    std::vector<double> total, perMinute, rewarded, interstitial, revenue;
    for (const auto* r : runs) {
        v.seeds.push_back(r->seed);
        for (size_t i = 0; i < count; ++i) {
            // A run with a shorter milestone list counts as not having reached the rest, so every
            // milestone gets one entry per run.
            const auto t = i < r->summary.milestones.size() ? r->summary.milestones[i]
                                                            : std::optional<double>();
            times[i].push_back(t);
            v.reached[i] += t ? 1 : 0;
        }
        total.push_back(r->summary.earnedTotal);
        perMinute.push_back(r->summary.EarnedPerMinute());
        rewarded.push_back(r->summary.RewardedPerHour());
        interstitial.push_back(r->summary.InterstitialPerHour());
        revenue.push_back(r->summary.revenue);
        v.simulatedSeconds += r->summary.simulatedSeconds;
        v.wallSeconds += r->summary.wallSeconds;
    }
    for (auto& t : times)
        v.milestones.push_back(PercentilesOf(std::move(t)));
    for (const auto& m : METRICS)
        v.bands.push_back(Band(m, runs));
    v.earnedTotal = OfNumbers(total);
    v.earnedPerMinute = OfNumbers(perMinute);
    v.rewardedPerHour = OfNumbers(rewarded);
    v.interstitialPerHour = OfNumbers(interstitial);
    v.revenue = OfNumbers(revenue);
    return v;
}

}  // namespace

Percentiles PercentilesOf(std::vector<std::optional<double>> values) {
    std::vector<double> sorted;
    for (const auto& v : values)
        sorted.push_back(v.value_or(NEVER));
    std::sort(sorted.begin(), sorted.end());
    return {Quantile(sorted, 0.1), Quantile(sorted, 0.5), Quantile(sorted, 0.9)};
}

std::vector<VariantStats> SummariseRuns(const std::vector<RunResult>& results) {
    std::vector<std::string> order;
    for (const auto& r : results)
        if (std::find(order.begin(), order.end(), r.variant) == order.end())
            order.push_back(r.variant);
    std::vector<VariantStats> out;
    for (const auto& name : order) {
        // These point into `results`, which must stay unchanged while the group is summed up; the
        // returned stats hold no pointer to a run.
        std::vector<const RunResult*> runs;
        for (const auto& r : results)
            if (r.variant == name)
                runs.push_back(&r);
        // Sorting by seed makes the seed list independent of the order in which the runs were
        // handed in.
        std::sort(runs.begin(), runs.end(),
                  [](const RunResult* a, const RunResult* b) { return a->seed < b->seed; });
        out.push_back(Summarise(name, runs));
    }
    return out;
}

}  // namespace app
