/*
 * Builds the report on a sweep as one HTML string out of the statistics gathered for each variant.
 * HtmlReport joins the parts in page order: answer, milestone table, differences, earnings
 * summary, curves and economy files. A variant is known by its position in the vector, which picks
 * its colour in tables and charts alike. The table helpers return finished markup and escape names
 * themselves, while CompareSentence returns plain text that its caller escapes. No state is kept
 * between calls.
 */
#include "app/sim/HtmlReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/sim/ChartText.h"
#include "app/sim/Simulator.h"

namespace app {

namespace {

using chart::Compact;
using chart::Escape;
using chart::NiceCeiling;

const char* const COLOURS[] = {"#2456a6", "#d2691e", "#2a7f3f", "#8b2fa0"};
// Position of the 10-printer milestone in MilestoneList(), counted from zero: first merge is 0, 5
// printers is 1. It has to move along if entries are put in before it.
constexpr size_t TEN_PRINTERS = 2;

// Wraps round when the variants outnumber the colours: index 4 gives 4 % 4 = 0, the first colour
// again.
const char* Colour(size_t i) {
    return COLOURS[i % std::size(COLOURS)];
}

std::string Time(const std::optional<double>& t) {
    return t ? FormatPlayTime(t) : "not reached";
}

// Three table cells in the order p10, p50, p90. With `time` set, a missing value reads "not
// reached"; otherwise it is a dash and numbers are shortened by Compact.
std::string Cells(const Percentiles& p, bool time) {
    auto one = [&](const std::optional<double>& v) {
        return time ? Time(v) : (v ? Compact(*v) : std::string("-"));
    };
    return "<td>" + one(p.p10) + "</td><td>" + one(p.p50) + "</td><td>" + one(p.p90) + "</td>";
}

// Gives two cells, the change from a to b in time and in percent of a. For a = 600 and b = 450
// seconds, d is -150, so the first cell shows a minus sign with the play time of 150 seconds and
// the second shows -25%. The cells hold markup and an entity, so the caller must not escape them.
std::string Difference(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a && !b)
        return "<td>-</td><td>-</td>";
    if (!a)
        return "<td>only the second reaches it</td><td>-</td>";
    if (!b)
        return "<td>only the first reaches it</td><td>-</td>";
    const double d = *b - *a;
    // The sign is put in by hand because the time is formatted from the absolute value.
    const std::string sign = d < 0 ? "&minus;" : "+";
    // The percentage divides by a, so a median of zero gets a dash instead.
    return "<td>" + sign + FormatPlayTime(std::abs(d)) + "</td><td>" +
           (*a > 0 ? fmt::format("{:+.0f}%", d / *a * 100) : std::string("-")) + "</td>";
}

// Each variant takes four columns: three percentiles and the share of runs that got there. The
// colspan of 4 in the first heading row must match the four headings of the second row and the
// four cells added per variant.
std::string MilestoneTable(const std::vector<VariantStats>& variants) {
    std::string out = "<table class=\"milestones\"><thead><tr><th>milestone</th>";
    for (size_t i = 0; i < variants.size(); ++i)
        out += fmt::format("<th colspan=\"4\" style=\"color:{}\">{}</th>", Colour(i),
                           Escape(variants[i].variant));
    out += "</tr><tr><th></th>";
    for (size_t i = 0; i < variants.size(); ++i)
        out += "<th>p10</th><th>p50</th><th>p90</th><th>reached</th>";
    out += "</tr></thead><tbody>\n";
    const auto& list = MilestoneList();
    // The row number indexes `milestones` and `reached` of every variant without a check, so both
    // must have an entry for each item of MilestoneList(), in the same order.
    for (size_t m = 0; m < list.size(); ++m) {
        out += "<tr><td>" + std::string(list[m].label) + "</td>";
        for (const auto& v : variants)
            out += Cells(v.milestones[m], true) +
                   fmt::format("<td>{}/{}</td>", v.reached[m], v.seeds.size());
        out += "</tr>\n";
    }
    return out + "</tbody></table>\n";
}

// Sets the medians of two variants side by side. The heading reads second minus first, which is
// the order in which Difference subtracts; swapping the arguments of one means swapping the other.
std::string DifferenceTable(const VariantStats& a, const VariantStats& b) {
    std::string out = fmt::format(
        "<table class=\"differences\"><thead><tr><th>milestone (median)</th><th>{}</th>"
        "<th>{}</th><th>{} &minus; {}</th><th>change</th></tr></thead><tbody>\n",
        Escape(a.variant), Escape(b.variant), Escape(b.variant), Escape(a.variant));
    const auto& list = MilestoneList();
    for (size_t m = 0; m < list.size(); ++m)
        out += "<tr><td>" + std::string(list[m].label) + "</td><td>" + Time(a.milestones[m].p50) +
               "</td><td>" + Time(b.milestones[m].p50) + "</td>" +
               Difference(a.milestones[m].p50, b.milestones[m].p50) + "</tr>\n";
    return out + "</tbody></table>\n";
}

std::string SummaryTable(const std::vector<VariantStats>& variants) {
    std::string out =
        "<table class=\"summary\"><thead><tr><th>variant</th><th>runs</th>"
        "<th colspan=\"3\">earned in all</th><th colspan=\"3\">earned per minute</th>"
        "<th colspan=\"3\">rewarded ads per hour</th><th colspan=\"3\">interstitials per "
        "hour</th><th colspan=\"3\">revenue, USD</th></tr><tr><th></th><th></th>";
    // One pass for each heading above with a colspan of 3. A new group of percentiles needs a
    // heading, another pass here and its cells in the row below.
    for (int i = 0; i < 5; ++i)
        out += "<th>p10</th><th>p50</th><th>p90</th>";
    out += "</tr></thead><tbody>\n";
    for (size_t i = 0; i < variants.size(); ++i) {
        const auto& v = variants[i];
        // One decimal, because ads per hour are small numbers in which a fraction still tells
        // variants apart.
        auto rates = [](const Percentiles& p) {
            auto one = [](const std::optional<double>& x) {
                return x ? fmt::format("{:.1f}", *x) : std::string("-");
            };
            return "<td>" + one(p.p10) + "</td><td>" + one(p.p50) + "</td><td>" + one(p.p90) +
                   "</td>";
        };
        // Four decimals keep the revenue of a single run visible: 0.0042 would show as 0.00 with
        // two.
        auto dollars = [](const Percentiles& p) {
            auto one = [](const std::optional<double>& x) {
                return x ? fmt::format("{:.4f}", *x) : std::string("-");
            };
            return "<td>" + one(p.p10) + "</td><td>" + one(p.p50) + "</td><td>" + one(p.p90) +
                   "</td>";
        };
        // The cells follow the heading order: name, runs, earned in all, per minute, rewarded ads,
        // interstitials, revenue.
        out += fmt::format("<tr><td style=\"color:{}\">{}</td><td>{}</td>", Colour(i),
                           Escape(v.variant), v.seeds.size()) +
               Cells(v.earnedTotal, false) + Cells(v.earnedPerMinute, false) +
               rates(v.rewardedPerHour) + rates(v.interstitialPerHour) + dollars(v.revenue) +
               "</tr>\n";
    }
    return out + "</tbody></table>\n";
}

// Turns data into the "x,y " pairs of an SVG points attribute. SVG counts y downwards, so the
// height of the value is taken from the bottom edge y0 + h. With x0 = 70, w = 660 and maxX = 60,
// minute 30 lands at 400; with y0 = 36, h = 210 and maxY = 100, a value of 50 lands at 141. ys
// needs at least as many entries as xs, and neither maximum may be zero.
std::string Points(const std::vector<double>& xs, const std::vector<double>& ys, double x0,
                   double y0, double w, double h, double maxX, double maxY) {
    std::string out;
    for (size_t k = 0; k < xs.size(); ++k)
        out += fmt::format("{:.1f},{:.1f} ", x0 + xs[k] / maxX * w,
                           y0 + h - std::min(ys[k] / maxY, 1.0) * h);
    return out;
}

}  // namespace

// Works in two passes: the first finds one scale for all variants, the second draws them on it, so
// that the curves can be compared by eye. `series` must be a valid index into the bands of every
// variant.
std::string BandChartSvg(const std::vector<VariantStats>& variants, size_t series) {
    const double width = 760, height = 300, x0 = 70, y0 = 36, w = 660, h = 210;
    // Starting at 1 keeps the divisions by maxX defined when no variant has any points.
    double maxX = 1, maxY = 0;
    std::string label;
    for (const auto& v : variants) {
        const BandSeries& b = v.bands[series];
        label = b.label;
        for (size_t k = 0; k < b.minutes.size(); ++k) {
            maxX = std::max(maxX, b.minutes[k]);
            // Only p90 is looked at, as it is the upper edge of the band that gets drawn.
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
    // Five gridlines from the bottom up, each with its value at the left. For i = 2 the line lies
    // at 36 + 210 - 105 = 141 and is labelled with half of maxY.
    for (int i = 0; i <= 4; ++i) {
        const double y = y0 + h - h * i / 4.0;
        svg += fmt::format(
            R"(<line x1="{0}" y1="{1:.1f}" x2="{2}" y2="{1:.1f}" stroke="#dde"/><text x="{3}" y="{4:.1f}" font-size="11" text-anchor="end" fill="#445">{5}</text>)",
            x0, y, x0 + w, x0 - 6, y + 4, Compact(maxY * i / 4.0));
    }
    // Minute marks on round numbers, about six of them.
    const double step = NiceCeiling(maxX / 6);
    // Adding the step again and again gathers rounding error; the small margin keeps a last mark
    // that should fall exactly on maxX.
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
        // A variant without points gets neither band nor legend entry, but the others keep their
        // colours and legend places because those come from i.
        if (b.minutes.empty())
            continue;
        // The band is one closed outline: along p90 from left to right, then back along p10 from
        // right to left. For minutes 1, 2, 3 the lower edge is therefore added as 3, 2, 1; in
        // forward order the outline would cross itself.
        std::vector<double> backX(b.minutes.rbegin(), b.minutes.rend());
        std::vector<double> backY(b.p10.rbegin(), b.p10.rend());
        svg += fmt::format(R"(<polygon class="band" fill="{}" fill-opacity="0.22" points="{}"/>)",
                           Colour(i),
                           Points(b.minutes, b.p90, x0, y0, w, h, maxX, maxY) +
                               Points(backX, backY, x0, y0, w, h, maxX, maxY));
        svg += fmt::format(
            R"(<polyline class="median" fill="none" stroke="{}" stroke-width="2" points="{}"/>)",
            Colour(i), Points(b.minutes, b.p50, x0, y0, w, h, maxX, maxY));
        // The legend sits above the plot, 160 units per variant: the first square is at x = 400
        // and the second at 560, with the name 16 units further right.
        svg += fmt::format(
            R"(<rect x="{}" y="{}" width="12" height="12" fill="{}"/><text x="{}" y="{}" font-size="12" fill="#223">{}</text>)",
            x0 + 330 + 160 * i, 10, Colour(i), x0 + 346 + 160 * i, 21, Escape(variants[i].variant));
        svg += "\n";
    }
    return svg + "</svg>\n";
}

// Compares medians only and returns plain text with the names as they are, so it must be escaped
// before it goes into markup. A missing median is worded as not getting there in half of the runs.
std::string CompareSentence(const VariantStats& a, const VariantStats& b, size_t milestone) {
    const std::string label = MilestoneList()[milestone].label;
    const auto& ta = a.milestones[milestone].p50;
    const auto& tb = b.milestones[milestone].p50;
    if (!ta && !tb)
        return fmt::format("Neither {} nor {} reaches {} in half of its runs.", a.variant,
                           b.variant, label);
    // Just one median exists here, and `first` is the variant that has it.
    if (!ta || !tb) {
        const auto& first = ta ? a : b;
        const auto& other = ta ? b : a;
        return fmt::format("{} reaches {} (median {}); {} does not in half of its runs.",
                           first.variant, label, FormatPlayTime(ta ? ta : tb), other.variant,
                           label);
    }
    // Medians less than half a second apart count as equal.
    if (std::abs(*ta - *tb) < 0.5)
        return fmt::format("{} and {} reach {} at the same time (median {}).", a.variant, b.variant,
                           label, FormatPlayTime(ta));
    const bool bSooner = *tb < *ta;
    const auto& sooner = bSooner ? b : a;
    const auto& later = bSooner ? a : b;
    // The saving is measured against the slower variant. Medians of 724 and 875 seconds differ by
    // 151, and 151 / 875 gives 17% less time. The tie check above leaves a gap of at least 0.5, so
    // with times from zero up `slow` can't be zero here.
    const double fast = std::min(*ta, *tb), slow = std::max(*ta, *tb);
    return fmt::format("{} reaches {} {} sooner than {} (median {} against {}, {:.0f}% less time).",
                       sooner.variant, label, FormatPlayTime(slow - fast), later.variant,
                       FormatPlayTime(fast), FormatPlayTime(slow), (slow - fast) / slow * 100);
}

std::string HtmlReport(const std::vector<VariantStats>& variants, const ReportHeading& heading) {
    std::string names;
    // Names are escaped while being joined, so `names` goes into the title and the heading as it
    // is.
    for (size_t i = 0; i < variants.size(); ++i)
        names += (i ? " against " : "") + Escape(variants[i].variant);
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<title>mintpress economy: " +
        names +
        "</title>\n<style>\n"
        "body{font-family:'DejaVu Sans',sans-serif;margin:24px;color:#112;background:#fff}\n"
        "h1{font-size:22px}h2{font-size:17px;margin-top:28px}\n"
        "table{border-collapse:collapse;margin:8px 0;font-size:13px}\n"
        "th,td{border:1px solid #ccd;padding:3px 8px;text-align:right}\n"
        "td:first-child,th:first-child{text-align:left}\n"
        "thead th{background:#eef}\n.answer{font-size:17px;background:#f4f7e8;padding:10px;"
        "border-left:4px solid #2a7f3f}\n.charts svg{display:block;margin:10px 0}\n"
        "</style></head><body>\n";
    out += "<h1>mintpress economy: " + names + "</h1>\n";
    out += fmt::format(
        "<p class=\"heading\">{} runs: the {} bot, {:g} simulated minutes each, seeds {}; "
        "times are minutes:seconds of play.</p>\n",
        heading.runs, Escape(heading.bot), heading.minutes, Escape(heading.seeds));
    // The answer and the table of differences need a pair, so any other number of variants leaves
    // both out.
    if (variants.size() == 2)
        out += "<p class=\"answer\">" +
               Escape(CompareSentence(variants[0], variants[1], TEN_PRINTERS)) + "</p>\n";
    out += "<h2>Milestones</h2>\n" + MilestoneTable(variants);
    if (variants.size() == 2)
        out += "<h2>Differences</h2>\n" + DifferenceTable(variants[0], variants[1]);
    out += "<h2>Earnings, ads and revenue per run</h2>\n" + SummaryTable(variants);
    out += "<h2>Curves (p10 to p90 shaded, median drawn)</h2>\n<div class=\"charts\">\n";
    // The first variant sets the number of charts, so the others need at least as many bands in
    // the same order. The check for an empty list must come first because front() needs an
    // element.
    if (!variants.empty())
        for (size_t s = 0; s < variants.front().bands.size(); ++s)
            out += BandChartSvg(variants, s);
    out += "</div>\n<h2>Economy files</h2>\n<ul>\n";
    for (const auto& v : variants)
        out += "<li>" + Escape(v.variant) + ": " +
               Escape(v.economyFile.empty() ? "the shipped tuning" : v.economyFile) + "</li>\n";
    return out + "</ul>\n</body></html>\n";
}

}  // namespace app
