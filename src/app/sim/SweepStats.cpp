/*
 * Condenses run results into statistics per group and compares groups with each other.
 * SummariseRuns groups the runs by variant and segment, and Summarise gives each group its
 * percentiles, minute bands and bootstrap intervals. The Compare functions take two such groups
 * and pair their runs by seed where they can, so that chance shared by a seed cancels out. Each
 * bootstrap starts its generator from the same constant, so equal input gives equal intervals. A
 * milestone not reached counts as infinitely late in percentiles but is left out of means.
 */
#include "app/sim/SweepStats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace app {

namespace {

// Sorts behind every real time, so runs that never got there take the top places.
constexpr double NEVER = std::numeric_limits<double>::infinity();

// Interpolates between order statistics; a quantile beyond the share of runs that reached
// the value at all is "never".
std::optional<double> Quantile(const std::vector<double>& sorted, double q) {
    // `sorted` must be ascending. With 10 runs of which 7 reached the value, the median lies
    // halfway between the fifth and sixth times, while the 0.9 quantile asks for 9 runs and has no
    // value.
    if (sorted.empty())
        return std::nullopt;
    const auto reached =
        std::count_if(sorted.begin(), sorted.end(), [](double v) { return !std::isinf(v); });
    if (q * sorted.size() > reached)
        return std::nullopt;
    const double at = q * (sorted.size() - 1);
    const size_t low = static_cast<size_t>(std::floor(at));
    const size_t high = std::min(low + 1, sorted.size() - 1);
    const double a = sorted[low], b = sorted[high], fraction = at - low;
    if (std::isinf(a))
        return std::nullopt;
    // Next to an infinite neighbour the lower value is returned, as interpolating would give
    // infinity. With 2 of 4 runs there, the median falls between the second time and infinity and
    // becomes the second time.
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

// Each entry yields one band per group, in this order. The lambdas capture nothing, which lets
// them serve as plain function pointers.
const Metric METRICS[] = {
    {"earned_total", "Earned in all", [](const TimelineRow& r) { return r.earnedTotal; }},
    {"earned_per_minute", "Earned per minute",
     [](const TimelineRow& r) { return r.earnedPerMinute; }},
    {"printers", "Printers", [](const TimelineRow& r) { return double(r.printers); }},
    {"level", "Level", [](const TimelineRow& r) { return double(r.level); }},
    {"money", "Balance", [](const TimelineRow& r) { return r.money; }},
};

BandSeries Band(const Metric& metric, const std::vector<const RunResult*>& runs) {
    BandSeries band{metric.id, metric.label, {}, {}, {}, {}};
    size_t longest = 0;
    for (const auto* r : runs)
        longest = std::max(longest, r->timeline.size());
    // Row k of a run is its minute k + 1, so equal positions are equal minutes. Shorter runs drop
    // out, and later points rest on fewer runs. The longest run always supplies a value, so the
    // zeros below are only a fallback.
    for (size_t k = 0; k < longest; ++k) {
        std::vector<double> values;
        double minute = 0;
        for (const auto* r : runs)
            if (k < r->timeline.size()) {
                values.push_back(metric.read(r->timeline[k]));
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

// Takes the middle 95 percent of the resamples by nearest position: of 1000 sorted values, those
// at indexes 25 and 974. `resamples` must not be empty.
Interval FromResamples(double estimate, std::vector<double> resamples, int count) {
    std::sort(resamples.begin(), resamples.end());
    const auto at = [&](double q) {
        return resamples[static_cast<size_t>(q * (resamples.size() - 1) + 0.5)];
    };
    return {estimate, at(0.025), at(0.975), count, true};
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / v.size();
}

// Draws as many values as there are, with repeats. `v` must not be empty, or the upper bound of
// the draw would wrap around.
double ResampledMean(const std::vector<double>& v, std::mt19937& random) {
    std::uniform_int_distribution<size_t> pick(0, v.size() - 1);
    double sum = 0;
    for (size_t i = 0; i < v.size(); ++i)
        sum += v[pick(random)];
    return sum / v.size();
}

// Puts a run's times in the order of the shared `list`, so position i means the same milestone in
// every run that is summarised with it. A milestone the run didn't watch has no value.
RunFigures Figures(const RunResult& r, const std::vector<MilestoneInfo>& list) {
    RunFigures f;
    f.seed = r.seed;
    for (const auto& m : list) {
        const size_t at = static_cast<size_t>(
            std::find(r.milestoneIds.begin(), r.milestoneIds.end(), m.id) - r.milestoneIds.begin());
        f.milestones.push_back(at < r.summary.milestones.size() ? r.summary.milestones[at]
                                                                : std::nullopt);
    }
    const SimSummary& s = r.summary;
    f.revenue = s.revenue;
    f.sessions = s.sessions;
    f.calendarSeconds = s.calendarSeconds;
    f.churned = s.churned;
    f.boosts = s.boostsTaken;
    f.lumpSums = s.lumpSums;
    f.interstitials = s.interstitialAds;
    f.bannerSeconds = s.bannerSeconds;
    f.dailyRevenue = s.dailyRevenue;
    return f;
}

VariantStats Summarise(const std::vector<const RunResult*>& runs,
                       const std::vector<MilestoneInfo>& list) {
    VariantStats v;
    // `runs` must not be empty. The grouping key guarantees one variant and segment; the economy
    // file and tuning are simply those of the first run.
    v.variant = runs.front()->variant;
    v.segment = runs.front()->summary.segment;
    v.economyFile = runs.front()->economyFile;
    v.tuning = runs.front()->tuning;
    v.milestoneList = list;
    const size_t count = list.size();
    std::vector<std::vector<std::optional<double>>> times(count);
    v.reached.assign(count, 0);
    std::vector<double> total, perMinute, rewarded, interstitial, revenue;
    for (const auto* r : runs) {
        v.seeds.push_back(r->seed);
        v.runs.push_back(Figures(*r, list));
        for (size_t i = 0; i < count; ++i) {
            const auto t = v.runs.back().milestones[i];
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
    // Times of 100, 200 and none give a mean of 150 but a median of 200, since the third run
    // counts as later than both. The mean's values are picked out first because `t` is moved away
    // after that.
    for (auto& t : times) {
        std::vector<double> got;
        for (const auto& x : t)
            if (x)
                got.push_back(*x);
        v.milestoneMeans.push_back(BootstrapMean(got));
        v.milestones.push_back(PercentilesOf(std::move(t)));
    }
    for (const auto& m : METRICS)
        v.bands.push_back(Band(m, runs));
    v.earnedTotal = OfNumbers(total);
    v.earnedPerMinute = OfNumbers(perMinute);
    v.rewardedPerHour = OfNumbers(rewarded);
    v.interstitialPerHour = OfNumbers(interstitial);
    v.revenue = OfNumbers(revenue);
    v.revenuePerPlayer = BootstrapMean(revenue);
    return v;
}

// The values of two groups by the seeds both ran, or all of each when they share none.
template <class Read>
Interval CompareBy(const VariantStats& a, const VariantStats& b, Read read) {
    // Both lists grow together, so equal positions hold the same seed. A seed where only one side
    // has a value is dropped.
    std::vector<double> pa, pb;
    for (const auto& ra : a.runs)
        for (const auto& rb : b.runs)
            if (ra.seed == rb.seed) {
                const auto x = read(ra), y = read(rb);
                if (x && y) {
                    pa.push_back(*x);
                    pb.push_back(*y);
                }
            }
    // The unpaired path also serves groups that share seeds but have no seed with a value on both
    // sides; the lists are still empty then.
    if (!pa.empty())
        return BootstrapDifference(pa, pb, true);
    for (const auto& r : a.runs)
        if (const auto x = read(r))
            pa.push_back(*x);
    for (const auto& r : b.runs)
        if (const auto y = read(r))
            pb.push_back(*y);
    return BootstrapDifference(pa, pb, false);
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
    std::vector<std::pair<std::string, std::string>> order;
    std::vector<MilestoneInfo> extra;
    for (const auto& r : results) {
        const std::pair<std::string, std::string> key{r.variant, r.summary.segment};
        if (std::find(order.begin(), order.end(), key) == order.end())
            order.push_back(key);
        for (const auto& id : r.milestoneIds)
            if (const auto m = MilestoneFromId(id))
                extra.push_back(*m);
    }
    // One list for all groups, which CompareMilestone relies on when it uses a single index for
    // both.
    const auto list = WithExtraMilestones(extra);
    std::vector<VariantStats> out;
    for (const auto& key : order) {
        std::vector<const RunResult*> runs;
        for (const auto& r : results)
            if (r.variant == key.first && r.summary.segment == key.second)
                runs.push_back(&r);
        // Resampling picks by position, so a fixed order by seed keeps the intervals from
        // depending on the order in which results arrive.
        std::sort(runs.begin(), runs.end(),
                  [](const RunResult* a, const RunResult* b) { return a->seed < b->seed; });
        out.push_back(Summarise(runs, list));
    }
    return out;
}

Interval BootstrapMean(const std::vector<double>& values) {
    if (values.empty())
        return {};
    std::mt19937 random(BOOTSTRAP_SEED);
    std::vector<double> means;
    for (int k = 0; k < BOOTSTRAP_RESAMPLES; ++k)
        means.push_back(ResampledMean(values, random));
    return FromResamples(Mean(values), std::move(means), static_cast<int>(values.size()));
}

// Positive when `b` is larger. Paired input is reduced to differences first and those are
// resampled: {10, 20} against {12, 21} gives {2, 1} and an estimate of 1.5.
Interval BootstrapDifference(const std::vector<double>& a, const std::vector<double>& b,
                             bool paired) {
    if (a.empty() || b.empty() || (paired && a.size() != b.size()))
        return {};
    std::mt19937 random(BOOTSTRAP_SEED);
    std::vector<double> diffs;
    if (paired) {
        std::vector<double> d;
        for (size_t i = 0; i < a.size(); ++i)
            d.push_back(b[i] - a[i]);
        for (int k = 0; k < BOOTSTRAP_RESAMPLES; ++k)
            diffs.push_back(ResampledMean(d, random));
        return FromResamples(Mean(d), std::move(diffs), static_cast<int>(d.size()));
    }
    for (int k = 0; k < BOOTSTRAP_RESAMPLES; ++k) {
        // Drawn in a statement of its own: within one expression the order of the two calls would
        // be up to the compiler, and so would the numbers drawn.
        const double ma = ResampledMean(a, random);
        diffs.push_back(ResampledMean(b, random) - ma);
    }
    return FromResamples(Mean(b) - Mean(a), std::move(diffs),
                         static_cast<int>(std::min(a.size(), b.size())));
}

// A Kaplan-Meier estimate: a run that stops without its player leaving counts as watched up to
// then and afterwards as neither kept nor lost. Of 10 runs, one leaves on day 1, one merely ends
// on day 2 and one leaves on day 3: 0.9 times 7/8 is 0.7875.
double RetentionOf(const std::vector<RunFigures>& runs, double days) {
    if (runs.empty())
        return 0;
    std::vector<std::pair<double, bool>> ends;  // when each run ended; whether its player left
    for (const auto& r : runs)
        ends.emplace_back(r.calendarSeconds, r.churned);
    // At equal times departures come first, so runs ending at that moment still count among those
    // at risk.
    std::sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second && !b.second);
    });
    double kept = 1;
    size_t atRisk = ends.size();
    for (const auto& [when, left] : ends) {
        if (when >= days * 86400)
            break;  // still watched on the day
        if (left)
            kept *= 1 - 1.0 / atRisk;
        --atRisk;
    }
    // With most runs ended before `days` and few still watched, one more leaving would move
    // the figure by a third or more: it says nothing.
    const size_t fewest = std::max<size_t>(3, (ends.size() + 9) / 10);
    // The minimum is a tenth of the runs, rounded up, and at least 3: 3 for 25 runs, 5 for 50. NAN
    // comes back only if some run ended by then without its player leaving; if all who ended had
    // left, the figure is a plain share and stands.
    if (atRisk < fewest && ends.size() - atRisk > 0 &&
        std::any_of(ends.begin(), ends.end(),
                    [&](const auto& e) { return !e.second && e.first <= days * 86400; }))
        return NAN;
    return kept;
}

std::string VariantStats::Label() const {
    return segment.empty() ? variant : variant + " / " + segment;
}

Interval CompareMilestone(const VariantStats& a, const VariantStats& b, const std::string& id) {
    // An id not in the list gives the list's size as its index, and the comparison is then an
    // empty Interval.
    const size_t ia = MilestoneIndex(a.milestoneList, id), ib = MilestoneIndex(b.milestoneList, id);
    // Groups of one SummariseRuns share their list.
    if (ia == a.milestoneList.size() || ia != ib)
        return {};
    return CompareBy(a, b, [ia](const RunFigures& r) {
        return ia < r.milestones.size() ? r.milestones[ia] : std::nullopt;
    });
}

Interval CompareRevenue(const VariantStats& a, const VariantStats& b) {
    return CompareBy(a, b, [](const RunFigures& r) { return std::optional<double>(r.revenue); });
}

Interval CompareRetention(const VariantStats& a, const VariantStats& b, double days) {
    // Retention belongs to a whole group and isn't a mean of values per run, so
    // BootstrapDifference can't be used: whole runs are resampled and the figure is worked out
    // anew each time.
    std::vector<RunFigures> pa, pb;
    for (const auto& ra : a.runs)
        for (const auto& rb : b.runs)
            if (ra.seed == rb.seed) {
                pa.push_back(ra);
                pb.push_back(rb);
            }
    const bool paired = !pa.empty();
    if (!paired) {
        pa = a.runs;
        pb = b.runs;
    }
    if (pa.empty() || pb.empty())
        return {};
    std::mt19937 random(BOOTSTRAP_SEED);
    auto resample = [&](const std::vector<RunFigures>& from, const std::vector<size_t>& picks) {
        std::vector<RunFigures> out;
        for (size_t i : picks)
            out.push_back(from[i]);
        return out;
    };
    auto draw = [&](size_t n) {
        std::uniform_int_distribution<size_t> pick(0, n - 1);
        std::vector<size_t> picks(n);
        for (auto& i : picks)
            i = pick(random);
        return picks;
    };
    std::vector<double> diffs;
    for (int k = 0; k < BOOTSTRAP_RESAMPLES; ++k) {
        const auto ia = draw(pa.size());
        // Paired groups reuse the same picks, which keeps the two runs of a seed together in every
        // resample.
        const auto ib = paired ? ia : draw(pb.size());
        diffs.push_back(RetentionOf(resample(pb, ib), days) - RetentionOf(resample(pa, ia), days));
    }
    const double estimate = RetentionOf(pb, days) - RetentionOf(pa, days);
    // NAN on either side carries through the subtraction, so one group with too few runs watched
    // leaves no comparison.
    if (std::isnan(estimate))
        return {};
    // A resample can be undefined even when the estimate isn't. NAN has no place in an ordering,
    // so these must go before FromResamples sorts, and an empty rest must not reach it.
    diffs.erase(std::remove_if(diffs.begin(), diffs.end(), [](double d) { return std::isnan(d); }),
                diffs.end());
    if (diffs.empty())
        return {};
    return FromResamples(estimate, std::move(diffs),
                         static_cast<int>(std::min(pa.size(), pb.size())));
}

}  // namespace app
