/*
 * Builds the result of an economy sweep as one HTML page with its styles and SVG charts inline.
 * HtmlReport sets the order: headline sentences, failed runs, then sections that depend on whether
 * fields were moved one by one, whether groups have players and whether there are several
 * variants. A group is one variant in one segment, and comparisons find their partner through
 * Baseline within that segment. Headline sentences are made as plain text and escaped only when
 * HtmlReport inserts them, while the table and chart helpers return finished markup that must not
 * be escaped again.
 */
#include "app/sim/HtmlReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/sim/ChartText.h"
#include "app/sim/Simulator.h"
#include "app/sim/TuningFields.h"

namespace app {

namespace {

using chart::Compact;
using chart::Escape;
using chart::NiceCeiling;

const char* const COLOURS[] = {"#2456a6", "#d2691e", "#2a7f3f", "#8b2fa0"};
constexpr double RETENTION_DAYS[] = {1, 3, 7};
constexpr int SESSION_MARKS[] = {3, 10};
// A move of the field by `by` that moves the milestone this many times as far is a cliff.
constexpr double CLIFF_RATIO = 3;
// Fewer pairs than this give no interval worth printing.
constexpr int MIN_PAIRS = 3;

// Colours repeat after four groups: index 5 gets the second one again.
const char* Colour(size_t i) {
    return COLOURS[i % std::size(COLOURS)];
}

std::string Time(const std::optional<double>& t) {
    return t ? FormatPlayTime(t) : "not reached";
}

// The three cells of one figure. A missing percentile reads "not reached" for a time and "-" for
// an amount.
std::string Cells(const Percentiles& p, bool time) {
    auto one = [&](const std::optional<double>& v) {
        return time ? Time(v) : (v ? Compact(*v) : std::string("-"));
    };
    return "<td>" + one(p.p10) + "</td><td>" + one(p.p50) + "</td><td>" + one(p.p90) + "</td>";
}

// One row per group. The five three-column headings, the five p10/p50/p90 triples below them and
// the five cell groups of each row have to stay in step: a new figure needs a change in all three
// places.
std::string SummaryTable(const std::vector<VariantStats>& variants) {
    std::string out =
        "<table class=\"summary\"><thead><tr><th>variant</th><th>runs</th>"
        "<th colspan=\"3\">earned in all</th><th colspan=\"3\">earned per minute</th>"
        "<th colspan=\"3\">rewarded ads per hour</th><th colspan=\"3\">interstitials per "
        "hour</th><th colspan=\"3\">revenue, USD</th></tr><tr><th></th><th></th>";
    for (int i = 0; i < 5; ++i)
        out += "<th>p10</th><th>p50</th><th>p90</th>";
    out += "</tr></thead><tbody>\n";
    for (size_t i = 0; i < variants.size(); ++i) {
        const auto& v = variants[i];
        auto rates = [](const Percentiles& p) {
            auto one = [](const std::optional<double>& x) {
                return x ? fmt::format("{:.1f}", *x) : std::string("-");
            };
            return "<td>" + one(p.p10) + "</td><td>" + one(p.p50) + "</td><td>" + one(p.p90) +
                   "</td>";
        };
        // Four decimals, where the rates have one, so that sums under a cent still show: 0.0031
        // would read 0.0 otherwise.
        auto dollars = [](const Percentiles& p) {
            auto one = [](const std::optional<double>& x) {
                return x ? fmt::format("{:.4f}", *x) : std::string("-");
            };
            return "<td>" + one(p.p10) + "</td><td>" + one(p.p50) + "</td><td>" + one(p.p90) +
                   "</td>";
        };
        out += fmt::format("<tr><td style=\"color:{}\">{}</td><td>{}</td>", Colour(i),
                           Escape(v.Label()), v.seeds.size()) +
               Cells(v.earnedTotal, false) + Cells(v.earnedPerMinute, false) +
               rates(v.rewardedPerHour) + rates(v.interstitialPerHour) + dollars(v.revenue) +
               "</tr>\n";
    }
    return out + "</tbody></table>\n";
}

// Maps data to SVG coordinates, where y grows downwards, so heights are taken off the bottom edge.
// With x0 70, w 660 and maxX 60, minute 30 lands at 400; with y0 36 and h 210, half of maxY lands
// at 141. Values above maxY are held at the top edge. ys needs an entry for each of xs, and both
// maxima must be above zero. The space after each pair lets two results be joined into one
// outline.
std::string Points(const std::vector<double>& xs, const std::vector<double>& ys, double x0,
                   double y0, double w, double h, double maxX, double maxY) {
    std::string out;
    for (size_t k = 0; k < xs.size(); ++k)
        out += fmt::format("{:.1f},{:.1f} ", x0 + xs[k] / maxX * w,
                           y0 + h - std::min(ys[k] / maxY, 1.0) * h);
    return out;
}

}  // namespace

// Draws one series for all groups on shared axes. Every group must have a band at this index, and
// the title is the label of the last group's.
std::string BandChartSvg(const std::vector<VariantStats>& variants, size_t series) {
    const double width = 760, height = 300, x0 = 70, y0 = 36, w = 660, h = 210;
    // maxX starts at 1, so that groups without samples do not lead to a division by zero.
    double maxX = 1, maxY = 0;
    std::string label;
    for (const auto& v : variants) {
        const BandSeries& b = v.bands[series];
        label = b.label;
        for (size_t k = 0; k < b.minutes.size(); ++k) {
            maxX = std::max(maxX, b.minutes[k]);
            // p90 is the upper edge of the band, so an axis that holds it holds the median and p10
            // too.
            maxY = std::max(maxY, b.p90[k]);
        }
    }
    maxY = NiceCeiling(maxY);
    std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" class="chart" width="{0}" height="{1}" viewBox="0 0 {0} {1}" font-family="DejaVu Sans, sans-serif">)",
        width, height);
    svg += "\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += fmt::format(R"(<text x="{}" y="22" font-size="15" fill="#112">{}</text>)", x0,
                       Escape(label));
    svg +=
        fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" fill="#fbfbfd" stroke="#99a"/>)",
                    x0, y0, w, h);
    for (int i = 0; i <= 4; ++i) {
        // Five gridlines from the bottom edge (i = 0) to the top, each labelled with that quarter
        // of maxY.
        const double y = y0 + h - h * i / 4.0;
        svg += fmt::format(
            R"(<line x1="{0}" y1="{1:.1f}" x2="{2}" y2="{1:.1f}" stroke="#dde"/><text x="{3}" y="{4:.1f}" font-size="11" text-anchor="end" fill="#445">{5}</text>)",
            x0, y, x0 + w, x0 - 6, y + 4, Compact(maxY * i / 4.0));
    }
    // Minute marks on round numbers, about six of them.
    const double step = NiceCeiling(maxX / 6);
    // The small allowance keeps the last mark when repeated adding of step ends a hair above maxX.
    for (double m = 0; m <= maxX + 1e-9; m += step)
        svg += fmt::format(
            R"(<text x="{:.1f}" y="{}" font-size="11" text-anchor="middle" fill="#445">{:g}</text>)",
            x0 + w * m / maxX, y0 + h + 15, m);
    svg += fmt::format(
        R"(<text x="{}" y="{}" font-size="11" text-anchor="middle" fill="#445">simulated minutes</text>)",
        x0 + w / 2, y0 + h + 32);
    svg += "\n";
    for (size_t i = 0; i < variants.size(); ++i) {
        const BandSeries& b = variants[i].bands[series];
        // A group without samples gets neither a curve nor a legend entry.
        if (b.minutes.empty())
            continue;
        // The band is one closed outline: p90 from left to right, then p10 back from right to
        // left. Without the reversal the outline would cross itself.
        std::vector<double> backX(b.minutes.rbegin(), b.minutes.rend());
        std::vector<double> backY(b.p10.rbegin(), b.p10.rend());
        svg += fmt::format(R"(<polygon class="band" fill="{}" fill-opacity="0.22" points="{}"/>)",
                           Colour(i),
                           Points(b.minutes, b.p90, x0, y0, w, h, maxX, maxY) +
                               Points(backX, backY, x0, y0, w, h, maxX, maxY));
        svg += fmt::format(
            R"(<polyline class="median" fill="none" stroke="{}" stroke-width="2" points="{}"/>)",
            Colour(i), Points(b.minutes, b.p50, x0, y0, w, h, maxX, maxY));
        // The legend holds four entries to a row, 120 apart, and each further row sits 12 lower:
        // index 5 starts at x 390, y 16. The division i / 4 is a whole-number one on purpose of
        // the rows.
        svg += fmt::format(
            R"(<rect x="{}" y="{}" width="12" height="12" fill="{}"/><text x="{}" y="{}" font-size="12" fill="#223">{}</text>)",
            x0 + 200 + 120 * (i % 4), 4 + 12 * (i / 4), Colour(i), x0 + 216 + 120 * (i % 4),
            14 + 12 * (i / 4), Escape(variants[i].Label()));
        svg += "\n";
    }
    return svg + "</svg>\n";
}

namespace {

// NaN is the mark for a share that cannot be told; a real share such as 0.31 reads "31%".
std::string Percent(double share) {
    return std::isnan(share) ? std::string("too few runs to tell")
                             : fmt::format("{:.0f}%", 100 * share);
}

// The sign is written apart because FormatPlayTime is given the absolute time. The minus is an
// HTML entity, so this result must not go through Escape, which would turn it into visible
// characters.
std::string Signed(double seconds) {
    return (seconds < 0 ? "&minus;" : "+") + FormatPlayTime(std::abs(seconds));
}

// The same for plain text, as the headline sentences need it: they are escaped later as a whole.
std::string SignedText(double seconds) {
    return (seconds < 0 ? "-" : "+") + FormatPlayTime(std::abs(seconds));
}

// Writes "estimate (low to high)", each with its sign. Times are play times; other figures get
// four decimals, so 0.0123 reads "+0.0123". An invalid interval is a dash, whatever its numbers
// hold.
std::string IntervalText(const Interval& i, bool time, bool html) {
    if (!i.valid)
        return "-";
    auto one = [&](double v) {
        return time ? (html ? Signed(v) : SignedText(v)) : fmt::format("{:+.4f}", v);
    };
    return one(i.estimate) + " (" + one(i.low) + " to " + one(i.high) + ")";
}

// MilestoneIndex answers the list's size for an id it does not find; the id itself then stands in
// for the label.
std::string MilestoneLabel(const VariantStats& v, const std::string& id) {
    const size_t i = MilestoneIndex(v.milestoneList, id);
    return i < v.milestoneList.size() ? v.milestoneList[i].label : id;
}

// Finds the group to compare with, always in the same segment: first the variant named as the
// baseline, otherwise the first group of that segment. Null only when no group has the segment.
// The result points into variants, so callers can recognise the baseline by comparing addresses,
// and it lasts only as long as that vector is unchanged.
const VariantStats* Baseline(const std::vector<VariantStats>& variants, const ReportHeading& h,
                             const std::string& segment) {
    for (const auto& v : variants)
        if (v.variant == h.baseline && v.segment == segment)
            return &v;
    for (const auto& v : variants)
        if (v.segment == segment)
            return &v;
    return nullptr;
}

// Each variant once, in the order first seen, however many segments it has.
std::vector<std::string> VariantNames(const std::vector<VariantStats>& variants) {
    std::vector<std::string> out;
    for (const auto& v : variants)
        if (std::find(out.begin(), out.end(), v.variant) == out.end())
            out.push_back(v.variant);
    return out;
}

// How a milestone reads for one group, with how much it varies between players:
// "median 55:18 (p10 54:10, p90 56:43), 31/32 reached".
std::string MilestoneText(const VariantStats& v, size_t m) {
    // m must be a valid index for this group's milestones and reached counts.
    const Percentiles& p = v.milestones[m];
    const std::string share = fmt::format("{}/{} reached", v.reached[m], v.seeds.size());
    if (v.reached[m] == 0)
        return "never: " + share;
    return fmt::format("median {} (p10 {}, p90 {}), {}", Time(p.p50), Time(p.p10), Time(p.p90),
                       share);
}

// What moving one field down and up does, measured against the baseline. A positive time means the
// milestone comes later; a positive share means more runs reach it. A side that was not run keeps
// empty values and zero shares, and so counts as no effect.
struct Effect {
    std::optional<double> down, up;     // mean change of the milestone, seconds
    double downShare = 0, upShare = 0;  // change of the share that reached it
    std::optional<double> downRevenue, upRevenue;
    double baseTime = 0;  // the baseline's mean time to the milestone
    size_t runs = 0;      // the baseline's runs

    // Where the runs of a side and the baseline's never both got there, the lost (or won)
    // share of runs counts as that share of the baseline's whole time: a move that puts the
    // milestone out of reach ranks above one that only delays it.
    double Down() const { return down ? *down : -downShare * baseTime; }
    // The minus makes lost runs count as later: a share of -0.25 against a baseline mean of 2000 s
    // stands for 500 s later.
    double Up() const { return up ? *up : -upShare * baseTime; }
    double Largest() const { return std::max(std::abs(Down()), std::abs(Up())); }
};

// Compares both sides of a move with the baseline in the segment of the first group only. variants
// must not be empty; given that, Baseline finds at least the first group itself, so base is not
// null.
Effect EffectOf(const std::vector<VariantStats>& variants, const ReportHeading& h,
                const SensitivityMove& move) {
    Effect e;
    const VariantStats* base = Baseline(variants, h, variants.front().segment);
    auto find = [&](const std::string& name) -> const VariantStats* {
        for (const auto& v : variants)
            if (v.variant == name && v.segment == base->segment)
                return &v;
        return nullptr;
    };
    const size_t m = MilestoneIndex(base->milestoneList, h.milestone);
    // Fills one side of the effect through the references. An empty name or one without a group in
    // this segment leaves them untouched, which later reads as a dash in the table and as no bar
    // in the chart.
    auto one = [&](const std::string& name, std::optional<double>& time, double& share,
                   std::optional<double>& revenue) {
        const VariantStats* v = name.empty() ? nullptr : find(name);
        if (!v)
            return;
        // The baseline comes first, so a positive estimate means that the moved tuning is later.
        const Interval d = CompareMilestone(*base, *v, h.milestone);
        if (d.valid)
            time = d.estimate;
        // 24 of 32 runs against 32 of 32 gives -0.25. The floor of 1 avoids a division by zero for
        // a group without seeds.
        if (m < base->reached.size())
            share = double(v->reached[m]) / std::max<size_t>(1, v->seeds.size()) -
                    double(base->reached[m]) / std::max<size_t>(1, base->seeds.size());
        revenue = CompareRevenue(*base, *v).estimate;
    };
    one(move.downVariant, e.down, e.downShare, e.downRevenue);
    one(move.upVariant, e.up, e.upShare, e.upRevenue);
    // Stays 0 when the baseline has no valid mean, and a change of share then adds nothing to
    // Down() and Up().
    e.baseTime = m < base->milestoneMeans.size() && base->milestoneMeans[m].valid
                     ? base->milestoneMeans[m].estimate
                     : 0;
    e.runs = base->seeds.size();
    return e;
}

// A move's effect on the milestone: the change of the mean time, or, where the moved
// tuning's runs and the baseline's never both reached it, the change of the share reaching it.
std::string EffectText(const std::optional<double>& time, double share, bool html) {
    // A time change wins over a share change. A share of -0.25 alone reads "-25 points reaching
    // it", and a dash means that neither is known to have changed.
    if (time)
        return html ? Signed(*time) : SignedText(*time);
    if (share != 0)
        return fmt::format("{:+.0f} points reaching it", share * 100);
    return "-";
}

// Two ways to be a cliff: many runs gained or lost, or a time change out of proportion to the
// move. With 32 runs the share mark is 0.25; with 4 runs it is 2/4, so one run of four is not
// enough. The 1e-9 lets a share exactly on the mark count in spite of rounding.
bool IsCliff(const Effect& e, double baseTime, double by) {
    // A quarter of the runs, and never a single run of a few.
    const double shareMark = std::max(0.25, 2.0 / std::max<size_t>(1, e.runs)) - 1e-9;
    if (std::abs(e.downShare) >= shareMark || std::abs(e.upShare) >= shareMark)
        return true;
    // With a move of 0.1 the effect must be at least 0.3 of the baseline's time: 300 s of 1000 s.
    // A baseline time or move of zero switches this rule off and avoids the division.
    return baseTime > 0 && by > 0 && e.Largest() / baseTime >= CLIFF_RATIO * by;
}

// The same figure as Effect::baseTime, for callers that need it apart from any move; 0 when there
// is no valid mean.
double BaseMean(const std::vector<VariantStats>& variants, const ReportHeading& h) {
    const VariantStats* base = Baseline(variants, h, variants.front().segment);
    const size_t m = MilestoneIndex(base->milestoneList, h.milestone);
    return m < base->milestoneMeans.size() && base->milestoneMeans[m].valid
               ? base->milestoneMeans[m].estimate
               : 0;
}

std::vector<std::pair<const SensitivityMove*, Effect>> RankedEffects(
    const std::vector<VariantStats>& variants, const ReportHeading& h) {
    // The pairs point into h.sensitivity, so the heading must outlive the result.
    std::vector<std::pair<const SensitivityMove*, Effect>> out;
    // Skipped moves have no effect to rank; SensitivityTable lists them by themselves.
    for (const auto& move : h.sensitivity)
        if (move.skipped.empty())
            out.emplace_back(&move, EffectOf(variants, h, move));
    // Largest effect first. The stable sort keeps fields of equal effect in the heading's order,
    // so the same input gives the same report.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.second.Largest() > b.second.Largest();
    });
    return out;
}

// Draws two bars per field around a middle line, left for sooner and right for later. ranked must
// already be sorted, since only its first 20 entries are drawn; the table below the chart has them
// all.
std::string TornadoSvg(const std::vector<std::pair<const SensitivityMove*, Effect>>& ranked,
                       double baseTime, double by, const std::string& label) {
    const size_t shown = std::min<size_t>(ranked.size(), 20);
    const double rowH = 18, x0 = 330, w = 400, top = 48;
    const double height = top + rowH * shown + 40;
    // Starting at one second keeps the scale above zero when no field has an effect.
    double most = 1;
    for (size_t i = 0; i < shown; ++i)
        most = std::max(most, ranked[i].second.Largest());
    most = NiceCeiling(most);
    std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" class="tornado" width="760" height="{0}" viewBox="0 0 760 {0}" font-family="DejaVu Sans, sans-serif">)",
        height);
    svg += "\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += fmt::format(
        R"(<text x="10" y="20" font-size="15" fill="#112">Effect on the mean time to {}: blue the field down, orange up</text><text x="10" y="34" font-size="11" fill="#445">A move that puts it out of some runs' reach counts that share of the baseline's time; red: a cliff.</text>)",
        Escape(label));
    const double mid = x0 + w / 2;
    svg += fmt::format(R"(<line x1="{0}" y1="{1}" x2="{0}" y2="{2}" stroke="#556"/>)", mid, top - 6,
                       top + rowH * shown);
    for (size_t i = 0; i < shown; ++i) {
        const auto& [move, e] = ranked[i];
        const double y = top + rowH * i;
        const bool cliff = IsCliff(e, baseTime, by);
        // The field names end just left of the plot, and a cliff is marked by words as well as by
        // colour.
        svg += fmt::format(
            R"(<text x="{}" y="{:.1f}" font-size="11" text-anchor="end" fill="{}">{}{}</text>)",
            x0 - 6, y + 12, cliff ? "#b00" : "#223", Escape(move->field), cliff ? " (cliff)" : "");
        // Half the plot, 200 wide, stands for the axis's largest value: with most at 600 s, an
        // effect of -150 s is 50 long and runs from x 480 to the middle at 530.
        auto bar = [&](double d, const char* colour, double offset) {
            // No effect draws nothing, while a tiny one still gets a sliver of 0.5 below, so the
            // two can be told apart.
            if (d == 0)
                return;
            const double len = std::min(w / 2, std::abs(d) / most * (w / 2));
            const double x = d < 0 ? mid - len : mid;
            svg += fmt::format(
                R"(<rect class="bar" x="{:.1f}" y="{:.1f}" width="{:.1f}" height="7" fill="{}"/>)",
                x, y + offset, std::max(len, 0.5), colour);
        };
        // Offsets 2 and 9 with bars 7 high put the two directly under each other inside the row's
        // 18.
        bar(e.Down(), "#2456a6", 2);
        bar(e.Up(), "#d2691e", 9);
    }
    const double axis = top + rowH * shown + 14;
    // Labels sit at the ends, the quarter points and the middle: with most at 600 s they stand for
    // -600, -300, 0, +300 and +600 s.
    for (int k = -2; k <= 2; ++k)
        svg += fmt::format(
            R"(<text x="{:.1f}" y="{}" font-size="10" text-anchor="middle" fill="#445">{}</text>)",
            mid + k * w / 4, axis,
            (k < 0   ? "-"
             : k > 0 ? "+"
                     : "") +
                FormatPlayTime(std::abs(k) * most / 2));
    svg += fmt::format(
        R"(<text x="{}" y="{}" font-size="11" text-anchor="middle" fill="#445">sooner &#8592; &#8594; later</text>)",
        mid, axis + 16);
    return svg + "</svg>\n";
}

// Plots the share of runs still playing over seven calendar days, one line per group. The vertical
// axis is fixed at 0 to 100%, so charts of different sweeps can be compared by eye.
std::string RetentionSvg(const std::vector<const VariantStats*>& groups) {
    const double x0 = 60, y0 = 36, w = 640, h = 200, days = 7;
    std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" class="retention" width="760" height="280" viewBox="0 0 760 280" font-family="DejaVu Sans, sans-serif">)";
    svg += "\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg +=
        R"(<text x="60" y="22" font-size="15" fill="#112">Retention: share still playing</text>)";
    svg +=
        fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" fill="#fbfbfd" stroke="#99a"/>)",
                    x0, y0, w, h);
    for (int i = 0; i <= 4; ++i)
        svg += fmt::format(
            R"(<text x="{}" y="{:.1f}" font-size="11" text-anchor="end" fill="#445">{}%</text>)",
            x0 - 6, y0 + h - h * i / 4.0 + 4, i * 25);
    for (int d = 0; d <= 7; ++d)
        svg += fmt::format(
            R"(<text x="{:.1f}" y="{}" font-size="11" text-anchor="middle" fill="#445">{}</text>)",
            x0 + w * d / days, y0 + h + 15, d);
    svg += fmt::format(
        R"(<text x="{}" y="{}" font-size="11" text-anchor="middle" fill="#445">calendar days</text>)",
        x0 + w / 2, y0 + h + 32);
    for (size_t g = 0; g < groups.size(); ++g) {
        std::string points;
        // 57 samples, an eighth of a day apart, from day 0 to day 7: k = 12 is day 1.5.
        for (int k = 0; k <= 56; ++k) {
            const double day = k / 8.0;
            const double kept = RetentionShare(*groups[g], day);
            // NaN is not zero: the line ends here, where drawing on would show every player as
            // gone.
            if (std::isnan(kept))
                break;  // too few runs still watched
            // A share of 0.5 lands at y 136, halfway up the plot.
            points += fmt::format("{:.1f},{:.1f} ", x0 + w * day / days, y0 + h - kept * h);
        }
        svg += fmt::format(
            R"(<polyline class="retained" fill="none" stroke="{}" stroke-width="2" points="{}"/>)",
            Colour(g), points);
        // Three legend entries to a row, wider apart than in the band chart because these labels
        // carry the segment too.
        svg += fmt::format(
            R"(<rect x="{}" y="{}" width="10" height="10" fill="{}"/><text x="{}" y="{}" font-size="11" fill="#223">{}</text>)",
            x0 + 260 + 150 * (g % 3), 4 + 12 * (g / 3), Colour(g), x0 + 274 + 150 * (g % 3),
            13 + 12 * (g / 3), Escape(groups[g]->Label()));
    }
    return svg + "</svg>\n";
}

// One bar per group for the mean, with a line over it for the interval. The height grows with the
// number of groups.
std::string RevenueSvg(const std::vector<const VariantStats*>& groups) {
    const double rowH = 22, x0 = 240, w = 460, top = 34;
    const double height = top + rowH * groups.size() + 30;
    // The scale follows the upper ends of the intervals and not the means, so the interval lines
    // fit inside the plot.
    double most = 0;
    for (const auto* g : groups)
        most = std::max(most, g->revenuePerPlayer.high);
    // The floor keeps the scale above zero when no group earned anything, as x below divides by
    // it.
    most = NiceCeiling(std::max(most, 1e-6));
    std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" class="revenue" width="760" height="{0}" viewBox="0 0 760 {0}" font-family="DejaVu Sans, sans-serif">)",
        height);
    svg += "\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg +=
        R"(<text x="10" y="20" font-size="15" fill="#112">Revenue per player, USD (mean, 95% interval)</text>)";
    for (size_t g = 0; g < groups.size(); ++g) {
        const Interval& i = groups[g]->revenuePerPlayer;
        const double y = top + rowH * g;
        // With most at 0.2, a value of 0.05 is drawn at 240 + 115 = 355.
        auto x = [&](double v) { return x0 + v / most * w; };
        svg += fmt::format(
            R"(<text x="{}" y="{:.1f}" font-size="11" text-anchor="end" fill="#223">{}</text>)",
            x0 - 6, y + 13, Escape(groups[g]->Label()));
        // At least 0.5 wide, so a group without revenue still shows where its bar starts.
        svg += fmt::format(
            R"(<rect class="bar" x="{}" y="{:.1f}" width="{:.1f}" height="12" fill="{}" fill-opacity="0.6"/>)",
            x0, y + 3, std::max(0.5, x(i.estimate) - x0), Colour(g));
        // Drawn at y + 9, the middle of a bar that runs from y + 3 to y + 15.
        svg += fmt::format(
            R"(<line x1="{:.1f}" y1="{:.1f}" x2="{:.1f}" y2="{:.1f}" stroke="#112" stroke-width="1.5"/>)",
            x(i.low), y + 9, x(i.high), y + 9);
        svg +=
            fmt::format(R"(<text x="{:.1f}" y="{:.1f}" font-size="10" fill="#223">{:.4f}</text>)",
                        x(i.high) + 4, y + 13, i.estimate);
    }
    svg += fmt::format(R"(<text x="{}" y="{}" font-size="10" fill="#445">0</text>)", x0,
                       top + rowH * groups.size() + 16);
    svg += fmt::format(
        R"(<text x="{}" y="{}" font-size="10" text-anchor="end" fill="#445">{:g}</text>)", x0 + w,
        top + rowH * groups.size() + 16, most);
    return svg + "</svg>\n";
}

using GroupFigure = std::function<double(const VariantStats&)>;

// The mean of a figure over segments, weighed by the shares in h.mix. Shares 0.7 and 0.3 with
// figures 10 and 20 give 13. Dividing by the weight found makes up for a segment without a group:
// with only the first present the result is 7 / 0.7 = 10. NaN when no segment matches, and also
// when the figure of any matching group is NaN. Pass the groups of one variant only, or segments
// count more than once.
double Weighted(const std::vector<const VariantStats*>& groups, const ReportHeading& h,
                const GroupFigure& read) {
    double sum = 0, weight = 0;
    for (const auto* g : groups)
        for (const auto& [segment, share] : h.mix)
            if (segment == g->segment) {
                sum += share * read(*g);
                weight += share;
            }
    return weight > 0 ? sum / weight : NAN;
}

// The mean of a figure over the group's runs, 0 for a group without runs. A read that answers 1 or
// 0 turns this mean into a share.
double PerPlayer(const VariantStats& v, const std::function<double(const RunFigures&)>& read) {
    double sum = 0;
    for (const auto& r : v.runs)
        sum += read(r);
    return v.runs.empty() ? 0 : sum / v.runs.size();
}

// One row per group with players and, for a variant with several such groups and a mix, a row over
// all of them. The cells are written by one lambda for both kinds of row, so the columns cannot
// drift apart; the header above has to follow any change to them.
std::string PlayersTable(const std::vector<VariantStats>& variants, const ReportHeading& h) {
    std::string out =
        "<table class=\"players\"><thead><tr><th>variant / segment</th><th>players</th>";
    for (double d : RETENTION_DAYS)
        out += fmt::format("<th>day {:g}</th>", d);
    for (int n : SESSION_MARKS)
        out += fmt::format("<th>&ge;{} sessions</th>", n);
    out +=
        "<th>sessions</th><th>boosts</th><th>lump sums</th><th>interstitials</th>"
        "<th>banner min</th><th>revenue per player, USD (95%)</th><th>revenue per day, "
        "USD</th></tr></thead><tbody>\n";
    auto row = [&](const std::string& label, const std::vector<const VariantStats*>& groups,
                   bool overall) {
        // Reads a figure for the row at hand: weighed over the groups in an overall row, else from
        // the first group, which is why a plain row passes exactly one.
        auto figure = [&](const GroupFigure& read) {
            return overall ? Weighted(groups, h, read) : read(*groups.front());
        };
        out += "<tr><td>" + Escape(label) + "</td><td>";
        size_t players = 0;
        for (const auto* g : groups)
            players += g->runs.size();
        out += std::to_string(players) + "</td>";
        for (double d : RETENTION_DAYS) {
            const double kept = figure([d](const VariantStats& v) { return RetentionShare(v, d); });
            out += "<td>" + Percent(kept) + "</td>";
        }
        // The innermost read gives 1 for a run with at least n sessions and 0 for the others: 4
        // such runs of 8 give 0.5, printed as 50%.
        for (int n : SESSION_MARKS)
            out +=
                fmt::format("<td>{:.0f}%</td>", 100 * figure([n](const VariantStats& v) {
                                                    return PerPlayer(v, [n](const RunFigures& r) {
                                                        return r.sessions >= n ? 1.0 : 0.0;
                                                    });
                                                }));
        out += fmt::format(
            "<td>{:.1f}</td><td>{:.1f}</td><td>{:.1f}</td><td>{:.1f}</td><td>{:.1f}</td>",
            figure([](const VariantStats& v) {
                return PerPlayer(v, [](const RunFigures& r) { return double(r.sessions); });
            }),
            figure([](const VariantStats& v) {
                return PerPlayer(v, [](const RunFigures& r) { return double(r.boosts); });
            }),
            figure([](const VariantStats& v) {
                return PerPlayer(v, [](const RunFigures& r) { return double(r.lumpSums); });
            }),
            figure([](const VariantStats& v) {
                return PerPlayer(v, [](const RunFigures& r) { return double(r.interstitials); });
            }),
            figure([](const VariantStats& v) {
                return PerPlayer(v, [](const RunFigures& r) { return r.bannerSeconds / 60; });
            }));
        // An overall row shows the weighed mean alone: Weighted combines estimates, and the
        // segments' intervals cannot be averaged into one.
        if (overall) {
            out += fmt::format("<td>{:.4f}</td>", figure([](const VariantStats& v) {
                                   return v.revenuePerPlayer.estimate;
                               }));
        } else {
            const Interval& i = groups.front()->revenuePerPlayer;
            out += fmt::format("<td>{:.4f} ({:.4f} to {:.4f})</td>", i.estimate, i.low, i.high);
        }
        out += fmt::format("<td>{:.4f}</td></tr>\n", figure([](const VariantStats& v) {
                               return PerPlayer(v, [](const RunFigures& r) {
                                   double sum = 0;
                                   for (double x : r.dailyRevenue)
                                       sum += x;
                                   // Started days count as whole ones, with one day at the least:
                                   // 216000 s is 2.5 days and divides by 3. The floor also covers
                                   // a run without calendar time.
                                   return sum / std::max(1.0, std::ceil(r.calendarSeconds / 86400));
                               });
                           }));
    };
    for (const auto& name : VariantNames(variants)) {
        std::vector<const VariantStats*> groups;
        for (const auto& v : variants)
            if (v.variant == name && v.players()) {
                groups.push_back(&v);
                row(v.Label(), {&v}, false);
            }
        // With one group the overall row would only repeat the row above it.
        if (!h.mix.empty() && groups.size() > 1)
            row(name + " / overall (by share)", groups, true);
    }
    return out + "</tbody></table>\n";
}

// `only`: the one milestone to show (a sensitivity sweep's rows are many); empty: all.
std::string MilestonesTable(const std::vector<VariantStats>& variants, const std::string& only) {
    // The first group's list stands for all: every group must hold the same milestones in the same
    // order, since m indexes the figures of each.
    const auto& list = variants.front().milestoneList;
    std::string out =
        "<table class=\"milestones\"><thead><tr><th>milestone</th><th>variant / segment</th>"
        "<th>p10</th><th>p50</th><th>p90</th><th>reached</th><th>mean of those that reached "
        "(95%)</th></tr></thead><tbody>\n";
    for (size_t m = 0; m < list.size(); ++m)
        for (size_t g = 0; g < variants.size(); ++g) {
            if (!only.empty() && list[m].id != only)
                continue;
            const auto& v = variants[g];
            const Interval& i = v.milestoneMeans[m];
            // The milestone's name is written for the first group only, so the rows below it read
            // as one block. That is why the loop over groups is the inner one.
            out += fmt::format("<tr><td>{}</td><td style=\"color:{}\">{}</td>",
                               g == 0 ? list[m].label : "", Colour(g), Escape(v.Label())) +
                   Cells(v.milestones[m], true) +
                   fmt::format("<td>{}/{}</td><td>{}</td></tr>\n", v.reached[m], v.seeds.size(),
                               i.valid ? fmt::format("{} ({} to {})", FormatPlayTime(i.estimate),
                                                     FormatPlayTime(i.low), FormatPlayTime(i.high))
                                       : std::string("-"));
        }
    return out + "</tbody></table>\n";
}

// For each group except the baselines, the change of every milestone time, of the revenue and, for
// players, of the retention, each with its interval and how far it can be trusted.
std::string DifferencesTable(const std::vector<VariantStats>& variants, const ReportHeading& h) {
    std::string out =
        "<table class=\"differences\"><thead><tr><th>variant / segment</th><th>figure</th>"
        "<th>change from the baseline (95%)</th><th>pairs</th><th></th></tr></thead><tbody>\n";
    for (const auto& v : variants) {
        const VariantStats* base = Baseline(variants, h, v.segment);
        // Comparing addresses skips the baseline group itself, also where Baseline fell back to
        // the first group of a segment.
        if (!base || base == &v)
            continue;
        // Writes one row. The last column tells apart an interval that could not be made and one
        // that includes zero; it stays empty when the change is clear of zero.
        auto line = [&](const std::string& what, const Interval& i, bool time) {
            out += "<tr><td>" + Escape(v.Label()) + "</td><td>" + Escape(what) + "</td><td>" +
                   IntervalText(i, time, true) + "</td><td>" + std::to_string(i.count) +
                   "</td><td>" +
                   (!i.valid        ? "too few runs to compare"
                    : i.HoldsZero() ? "not distinguishable from zero"
                                    : "") +
                   "</td></tr>\n";
        };
        for (const auto& m : v.milestoneList)
            line(m.label + " (time)", CompareMilestone(*base, v, m.id), true);
        line("revenue per player, USD", CompareRevenue(*base, v), false);
        // Retention is compared for groups with players only, as in the players table.
        if (v.players())
            for (double d : RETENTION_DAYS)
                line(fmt::format("retained after day {:g} (share)", d),
                     CompareRetention(*base, v, d), false);
    }
    return out + "</tbody></table>\n";
}

// Lists, variant by variant, the tuning fields that differ from the baseline's, with both values.
std::string ChangesList(const std::vector<VariantStats>& variants, const ReportHeading& h) {
    std::string out =
        "<table class=\"changes\"><thead><tr><th>variant</th><th>field</th><th>baseline</th>"
        "<th>this variant</th></tr></thead><tbody>\n";
    const VariantStats* base = Baseline(variants, h, variants.front().segment);
    for (const auto& name : VariantNames(variants)) {
        if (name == base->variant)
            continue;
        for (const auto& v : variants) {
            if (v.variant != name)
                continue;
            // An empty text becomes an empty object, as parsing it would throw. Any other text has
            // to be valid JSON, or the exception leaves the report.
            auto parsed = [](const std::string& text) {
                return text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text);
            };
            const auto changes = TuningChanges(parsed(base->tuning), parsed(v.tuning));
            // Says so in words, so a variant equal to the baseline is not simply absent from the
            // table.
            if (changes.empty())
                out += "<tr><td>" + Escape(name) +
                       "</td><td colspan=\"3\">the same tuning</td></tr>\n";
            for (const auto& c : changes)
                out += "<tr><td>" + Escape(name) + "</td><td>" + Escape(c.path) + "</td><td>" +
                       Escape(c.before) + "</td><td>" + Escape(c.after) + "</td></tr>\n";
            // The first group of a variant speaks for it: its segments are taken to share one
            // tuning, and reading them all would repeat the rows.
            break;
        }
    }
    return out + "</tbody></table>\n";
}

// The chart followed by a table of every field. Both use the same ranked list and the same
// baseline time, so order and cliff marks agree between them.
std::string SensitivityTable(const std::vector<VariantStats>& variants, const ReportHeading& h) {
    const auto ranked = RankedEffects(variants, h);
    const double baseTime = BaseMean(variants, h);
    const std::string label = MilestoneLabel(variants.front(), h.milestone);
    std::string out = TornadoSvg(ranked, baseTime, h.by, label);
    // h.by is a fraction: 0.1 is shown as 10%.
    out += fmt::format(
        "<table class=\"sensitivity\"><thead><tr><th>field</th><th>baseline</th>"
        "<th>&minus;{0:g}%: {1}</th><th>+{0:g}%: {1}</th><th>&minus;{0:g}%: revenue</th>"
        "<th>+{0:g}%: revenue</th><th></th></tr></thead><tbody>\n",
        h.by * 100, Escape(label));
    auto money = [](const std::optional<double>& d) {
        return d ? fmt::format("{:+.4f}", *d) : std::string("-");
    };
    // EffectText is asked for HTML here, so its result goes in unescaped, while the field's name
    // is escaped.
    for (const auto& [move, e] : ranked)
        out += "<tr><td>" + Escape(move->field) + "</td><td>" + fmt::format("{:g}", move->base) +
               "</td><td>" + EffectText(e.down, e.downShare, true) + "</td><td>" +
               EffectText(e.up, e.upShare, true) + "</td><td>" + money(e.downRevenue) +
               "</td><td>" + money(e.upRevenue) + "</td><td>" +
               (IsCliff(e, baseTime, h.by) ? "cliff: a small move, a large effect" : "") +
               "</td></tr>\n";
    // Fields that were not moved follow with the reason, so every field of the sweep is accounted
    // for.
    for (const auto& move : h.sensitivity)
        if (!move.skipped.empty())
            out += "<tr><td>" + Escape(move.field) + "</td><td>" + fmt::format("{:g}", move.base) +
                   "</td><td colspan=\"5\">not moved: " + Escape(move.skipped) + "</td></tr>\n";
    return out + "</tbody></table>\n";
}

}  // namespace

double RetentionShare(const VariantStats& v, double days) {
    return RetentionOf(v.runs, days);
}

// Says in one sentence how b compares with a on a milestone. The cases go from the least evidence
// to the most: neither reaches it, only one does, too few runs for an interval, an interval that
// includes zero, and a clear difference. Each return relies on those before it, so the order
// matters. An unknown milestone gives an empty text. The result is plain text, to be escaped by
// whoever puts it into a page.
std::string CompareSentence(const VariantStats& a, const VariantStats& b,
                            const std::string& milestone) {
    const std::string label = MilestoneLabel(a, milestone);
    const size_t m = MilestoneIndex(a.milestoneList, milestone);
    if (m == a.milestoneList.size())
        return "";
    const int ra = a.reached[m], rb = b.reached[m];
    const size_t na = a.seeds.size(), nb = b.seeds.size();
    if (ra == 0 && rb == 0)
        return fmt::format("Neither {} nor {} reaches {} (0 of {} and 0 of {} runs).", a.Label(),
                           b.Label(), label, na, nb);
    if (ra == 0 || rb == 0) {
        // Exactly one of the counts is zero here, so a non-zero ra means that a is the one that
        // got there.
        const auto& got = ra ? a : b;
        const auto& other = ra ? b : a;
        return fmt::format("{} reaches {} in {} of {} runs (median {}); {} in none of {}.",
                           got.Label(), label, ra ? ra : rb, ra ? na : nb,
                           Time(got.milestones[m].p50), other.Label(), ra ? nb : na);
    }
    const Interval d = CompareMilestone(a, b, milestone);
    std::string reach;
    // Added only when some run of either side missed the milestone, because the times then
    // describe just a part of the runs.
    if (ra != static_cast<int>(na) || rb != static_cast<int>(nb))
        reach = fmt::format(" {} reaches it in {} of {} runs, {} in {} of {}.", a.Label(), ra, na,
                            b.Label(), rb, nb);
    // "Paired" is claimed only when both groups ran the same seeds in the same order; otherwise
    // the count is given as runs.
    const std::string over = fmt::format("mean over {} {}", d.count,
                                         d.count && a.seeds == b.seeds ? "paired seeds" : "runs");
    // Gives the difference with a warning and no interval, so a result from one or two runs is not
    // read as settled.
    if (d.count < MIN_PAIRS)
        return fmt::format(
            "{} reaches {} {} {} than {}, but only {} {} reach it in both: too few for an "
            "interval.{}",
            b.Label(), label, FormatPlayTime(std::abs(d.estimate)),
            d.estimate < 0 ? "sooner" : "later", a.Label(), d.count,
            d.count == 1 ? "seed" : "seeds", reach);
    // The bounds keep their signs here, as they lie on both sides of zero and "sooner" or "later"
    // would fit only one of them.
    if (!d.valid || d.HoldsZero())
        return fmt::format(
            "{} and {} reach {} at times not distinguishable from each other ({} of {} - {}, "
            "95% interval {} to {}).{}",
            b.Label(), a.Label(), label, over, b.Label(), a.Label(), SignedText(d.low),
            SignedText(d.high), reach);
    const bool sooner = d.estimate < 0;
    // The word carries the direction, so the bounds lose their signs and the nearer one goes
    // first: an interval of -90 to -30 s reads as 30 to 90 s sooner. For a later result low is
    // already the nearer bound.
    return fmt::format("{} reaches {} {} {} than {} ({}, 95% interval {} to {}).{}", b.Label(),
                       label, FormatPlayTime(std::abs(d.estimate)), sooner ? "sooner" : "later",
                       a.Label(), over, FormatPlayTime(std::abs(sooner ? d.high : d.low)),
                       FormatPlayTime(std::abs(sooner ? d.low : d.high)), reach);
}

// Answers the sweep's question in a few plain sentences, in one of three ways. With moved fields
// it names the strongest, those close to it and the cliffs; with a single variant it gives the
// milestones of each group; with several it compares each group with its baseline and then the
// variants over the player mix.
std::vector<std::string> HeadlineSentences(const std::vector<VariantStats>& variants,
                                           const ReportHeading& h) {
    std::vector<std::string> out;
    if (variants.empty())
        return out;
    const auto names = VariantNames(variants);
    if (!h.sensitivity.empty()) {
        const auto ranked = RankedEffects(variants, h);
        const std::string label = MilestoneLabel(variants.front(), h.milestone);
        // The test for an empty list has to come first, as front() needs an element. It is empty
        // when every move was skipped.
        if (ranked.empty() || ranked.front().second.Largest() == 0) {
            out.push_back("No tuning number moved by " + fmt::format("{:g}%", h.by * 100) +
                          " changes the time to " + label + ".");
        } else {
            const auto& [move, e] = ranked.front();
            // The effects are asked for as plain text here; the HTML minus would be escaped again
            // later and show as an entity.
            out.push_back(fmt::format(
                "The tuning number that matters most for the time to {} is {}: {:g}% down "
                "moves it {}, {:g}% up {} (mean of {} seeds).",
                label, move->field, h.by * 100, EffectText(e.down, e.downShare, false), h.by * 100,
                EffectText(e.up, e.upShare, false), variants.front().seeds.size()));
            // Moves of about the same effect are named with it: the seeds cannot rank them.
            std::string next;
            // At most two more fields, and the first one below 80% of the leader ends the search,
            // since the list is sorted. With effects of 100, 85 and 70 s only the second is named.
            for (size_t k = 1; k < ranked.size() && k < 3; ++k) {
                const auto& [other, o] = ranked[k];
                if (o.Largest() < 0.8 * e.Largest())
                    break;
                // Shows the side with the larger effect, up when both are equal.
                const bool up = std::abs(o.Up()) >= std::abs(o.Down());
                next += fmt::format("{}{} ({:g}% {}: {})", next.empty() ? "" : ", ", other->field,
                                    h.by * 100, up ? "up" : "down",
                                    up ? EffectText(o.up, o.upShare, false)
                                       : EffectText(o.down, o.downShare, false));
            }
            if (!next.empty())
                out.push_back("Close behind: " + next + ".");
            const double baseTime = BaseMean(variants, h);
            std::string cliffs;
            // Looks through the whole ranking and not just the top: a cliff by lost runs can sit
            // lower down when the baseline has no mean time.
            for (const auto& [m, effect] : ranked)
                if (IsCliff(effect, baseTime, h.by))
                    cliffs += (cliffs.empty() ? "" : ", ") + m->field;
            if (!cliffs.empty())
                out.push_back("Cliffs (a small move with a large effect): " + cliffs + ".");
        }
        return out;
    }
    if (names.size() == 1) {
        // The milestones that were asked for, or else the report's main one.
        std::vector<std::string> ids = h.chosenMilestones;
        if (ids.empty())
            ids.push_back(h.milestone);
        for (const auto& v : variants) {
            std::string line = v.Label() + ": ";
            for (size_t k = 0; k < ids.size(); ++k) {
                const size_t m = MilestoneIndex(v.milestoneList, ids[k]);
                // An id that this group's list lacks is passed over.
                if (m == v.milestoneList.size())
                    continue;
                line += (k ? "; " : "") + v.milestoneList[m].label + " " + MilestoneText(v, m);
            }
            out.push_back(line + ".");
        }
        return out;
    }
    for (const auto& v : variants) {
        const VariantStats* base = Baseline(variants, h, v.segment);
        // The baseline gets no sentence of its own; it appears as the other side in the rest.
        if (!base || base == &v)
            continue;
        std::string line = CompareSentence(*base, v, h.milestone);
        if (v.players()) {
            // Shares are printed as percentage points: a change of 0.05 reads "+5 points".
            const Interval r7 = CompareRetention(*base, v, 7);
            if (r7.valid)
                line += fmt::format(" Day-7 retention {:+.0f} points (95% {:+.0f} to {:+.0f}{}).",
                                    100 * r7.estimate, 100 * r7.low, 100 * r7.high,
                                    r7.HoldsZero() ? ", not distinguishable from zero" : "");
            else
                line += " Day-7 retention: too few runs still watched on day 7 to tell.";
        }
        const Interval rev = CompareRevenue(*base, v);
        line += fmt::format(" Ad revenue per player {:+.4f} USD (95% {:+.4f} to {:+.4f}{}).",
                            rev.estimate, rev.low, rev.high,
                            rev.HoldsZero() ? ", not distinguishable from zero" : "");
        out.push_back(line);
    }
    // Without a mix there are no shares to weigh by, so the sentences per group are the whole
    // answer.
    if (h.mix.empty())
        return out;
    // Over the player mix: each segment's figure weighed by its share.
    auto mixOf = [&](const std::string& variant) {
        std::vector<const VariantStats*> groups;
        for (const auto& v : variants)
            if (v.variant == variant)
                groups.push_back(&v);
        return groups;
    };
    // Matched by name alone: unlike Baseline, mixOf has no fallback, and a name without groups
    // makes Weighted answer NaN.
    const auto base = mixOf(h.baseline);
    const std::string id = h.milestone;
    // The share of a group's runs that reached the milestone, 0 for one it does not list.
    const auto reachedShare = [id](const VariantStats& v) {
        const size_t m = MilestoneIndex(v.milestoneList, id);
        return m < v.reached.size() ? double(v.reached[m]) / std::max<size_t>(1, v.seeds.size())
                                    : 0.0;
    };
    const auto retained = [](const VariantStats& v) { return RetentionShare(v, 7); };
    const auto revenue = [](const VariantStats& v) { return v.revenuePerPlayer.estimate; };
    // One sentence per variant, giving both weighed figures side by side without intervals, as
    // Weighted yields a single number.
    for (const auto& name : names) {
        if (name == h.baseline)
            continue;
        const auto groups = mixOf(name);
        out.push_back(fmt::format(
            "Over the player mix (segments weighed by share), {} against {}: {} reached by "
            "{:.0f}% against {:.0f}%; day-7 retention {} against {}; ad revenue per player "
            "{:.4f} against {:.4f} USD.",
            name, h.baseline, MilestoneLabel(variants.front(), id),
            100 * Weighted(groups, h, reachedShare), 100 * Weighted(base, h, reachedShare),
            Percent(Weighted(groups, h, retained)), Percent(Weighted(base, h, retained)),
            Weighted(groups, h, revenue), Weighted(base, h, revenue)));
    }
    return out;
}

// Puts the page together from top to bottom. variants holds the groups with results; failed runs
// come in through the heading and are only listed. Sections are left out when they have nothing to
// say for this kind of sweep.
std::string HtmlReport(const std::vector<VariantStats>& variants, const ReportHeading& heading) {
    const auto names = VariantNames(variants);
    std::string title;
    // A sensitivity sweep has a variant per move, too many to name, so the title counts the
    // fields. Otherwise names join as "a, b and c". They are escaped here, so title goes into the
    // page as it is, twice.
    if (!heading.sensitivity.empty())
        title = fmt::format("sensitivity of {} to {} fields", Escape(names.front()),
                            heading.sensitivity.size());
    else
        for (size_t i = 0; i < names.size(); ++i)
            title += (i ? (i + 1 == names.size() ? " and " : ", ") : "") + Escape(names[i]);
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<title>mintpress economy: " +
        title +
        "</title>\n<style>\n"
        "body{font-family:'DejaVu Sans',sans-serif;margin:24px;color:#112;background:#fff}\n"
        "h1{font-size:22px}h2{font-size:17px;margin-top:28px}\n"
        "table{border-collapse:collapse;margin:8px 0;font-size:13px}\n"
        "th,td{border:1px solid #ccd;padding:3px 8px;text-align:right}\n"
        "td:first-child,th:first-child{text-align:left}\n"
        "thead th{background:#eef}\n.answer{font-size:16px;background:#f4f7e8;padding:10px;"
        "border-left:4px solid #2a7f3f}\n.answer p{margin:4px 0}\n.failed{background:#fde8e8;"
        "padding:8px;border-left:4px solid #b00}\n.charts svg{display:block;margin:10px 0}\n"
        "</style></head><body>\n";
    out += "<h1>mintpress economy: " + title + "</h1>\n";
    out += fmt::format(
        "<p class=\"heading\">{} runs: {}, at most {:g} simulated minutes of play each, seeds "
        "{}; times are minutes:seconds of play; intervals are 95% from a bootstrap over seeds "
        "(seed {}, {} resamples), paired by seed where both sides ran it.</p>\n",
        heading.runs, Escape(heading.bot), heading.minutes, Escape(heading.seeds), BOOTSTRAP_SEED,
        BOOTSTRAP_RESAMPLES);
    out += "<div class=\"answer\">\n";
    // The sentences are plain text up to this point; this is their one escaping.
    for (const auto& line : HeadlineSentences(variants, heading))
        out += "<p>" + Escape(line) + "</p>\n";
    out += "</div>\n";
    // Placed right under the answer, so a reader knows what the figures leave out before using
    // them.
    if (!heading.failed.empty()) {
        out += fmt::format(
            "<div class=\"failed\"><b>{} runs failed</b> and are not in the figures:"
            "<table class=\"failures\"><thead><tr><th>variant</th><th>segment</th>"
            "<th>seed</th><th>what went wrong</th></tr></thead><tbody>\n",
            heading.failed.size());
        for (const auto& f : heading.failed)
            out += "<tr><td>" + Escape(f.variant) + "</td><td>" + Escape(f.segment) + "</td><td>" +
                   std::to_string(f.seed) + "</td><td>" + Escape(f.message) + "</td></tr>\n";
        out += "</tbody></table></div>\n";
    }
    // The page ends here without groups, because the sections below read variants.front(). The
    // heading and the failures have been written by then, so a sweep in which every run failed
    // still gets a report.
    if (variants.empty())
        return out + "</body></html>\n";
    if (!heading.sensitivity.empty())
        out += "<h2>Sensitivity</h2>\n" + SensitivityTable(variants, heading);
    const bool sensitivity = !heading.sensitivity.empty();
    // With moved fields only the main milestone is shown, as each move brings its own rows; the
    // empty text asks for all of them.
    out += "<h2>Milestones</h2>\n" +
           MilestonesTable(variants, sensitivity ? heading.milestone : std::string());
    std::vector<const VariantStats*> players;
    for (const auto& v : variants)
        if (v.players())
            players.push_back(&v);
    // The section for players, from the groups that have them; the same groups go into the chart.
    if (!players.empty()) {
        out += "<h2>Players: retention, ads by placement, revenue</h2>\n" +
               PlayersTable(variants, heading);
        out += "<div class=\"charts\">\n" + RetentionSvg(players) + "</div>\n";
    }
    // Left out for a sensitivity sweep, whose own table already sets every move against the
    // baseline.
    if (names.size() > 1 && heading.sensitivity.empty()) {
        out += "<h2>Differences from " + Escape(heading.baseline) + "</h2>\n" +
               DifferencesTable(variants, heading);
    }
    // Also shown for a sensitivity sweep, where it gives the values that each move led to.
    if (names.size() > 1)
        out += "<h2>What differs between the files</h2>\n" + ChangesList(variants, heading);
    // RevenueSvg takes pointers so that a caller can pass a selection; here it is every group.
    std::vector<const VariantStats*> all;
    for (const auto& v : variants)
        all.push_back(&v);
    out += "<h2>Earnings, ads and revenue per run</h2>\n" + SummaryTable(variants);
    if (!sensitivity)
        out += "<div class=\"charts\">\n" + RevenueSvg(all) + "</div>\n";
    // One curve and one bar per move would be unreadable, so a sensitivity sweep has neither these
    // charts nor the revenue one.
    if (!sensitivity) {
        out += "<h2>Curves (p10 to p90 shaded, median drawn)</h2>\n<div class=\"charts\">\n";
        // The first group's number of series stands for all, so every group needs the same series
        // in the same order.
        for (size_t s = 0; s < variants.front().bands.size(); ++s)
            out += BandChartSvg(variants, s);
        out += "</div>\n";
    }
    return out + "</body></html>\n";
}

}  // namespace app
