/*
 * Turns the per-minute rows of a simulated run into CSV text or an SVG chart, and writes either to
 * a file. The text builders are separate from the writers, so the same output can be had without
 * touching the disk. The chart first scans all rows for its ranges, then draws two stacked panels
 * that share one time axis, with money above and income per minute below. Axes, level marks and
 * curves must use the same panel and the same maxima, or they no longer line up.
 */
#include "app/sim/Timeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "app/sim/ChartText.h"

namespace app {

namespace {

using chart::Compact;
using chart::Escape;
using chart::NiceCeiling;

// The top left corner and size of a plot area in SVG units, where y grows downwards.
struct Panel {
    double x, y, width, height;
};

// Draws one column of the rows, picked by member pointer, as a single line. An empty timeline
// gives a polyline without points.
std::string Series(const Timeline& t, const Panel& p, double maxX, double maxY,
                   double TimelineRow::*field, const char* colour) {
    std::string points;
    for (auto& row : t) {
        const double px = p.x + (maxX > 0 ? row.minute / maxX : 0) * p.width;
        // Measured up from the bottom edge because SVG y points down: in a panel at y 60 with
        // height 220, half of maxY lands at 170. Values above maxY are held at the top edge.
        const double py = p.y + p.height - std::min(row.*field / maxY, 1.0) * p.height;
        points += fmt::format("{:.1f},{:.1f} ", px, py);
    }
    return fmt::format(R"(<polyline fill="none" stroke="{}" stroke-width="2" points="{}"/>)",
                       colour, points) +
           "\n";
}

std::string Axes(const Panel& p, double maxX, double maxY, const char* label) {
    std::string out = fmt::format(
        R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="#fbfbfd" stroke="#99a"/>)",
        p.x, p.y, p.width, p.height);
    out += "\n";
    // Five grid lines from the bottom up, at quarters of maxY; the label sits left of the panel, 4
    // units lower so that the text is centred on its line.
    for (int i = 0; i <= 4; ++i) {
        const double y = p.y + p.height - p.height * i / 4.0;
        out += fmt::format(
            R"(<line x1="{:.1f}" y1="{:.1f}" x2="{:.1f}" y2="{:.1f}" stroke="#dde"/><text x="{:.1f}" y="{:.1f}" font-size="12" text-anchor="end" fill="#445">{}</text>)",
            p.x, y, p.x + p.width, y, p.x - 6, y + 4, Compact(maxY * i / 4.0));
        out += "\n";
    }
    // Seven time labels at sixths of the range: a run of 60 minutes shows 0, 10, 20 and so on to
    // 60.
    for (int i = 0; i <= 6; ++i) {
        const double x = p.x + p.width * i / 6.0;
        out += fmt::format(
            R"(<text x="{:.1f}" y="{:.1f}" font-size="12" text-anchor="middle" fill="#445">{:.0f}</text>)",
            x, p.y + p.height + 16, maxX * i / 6.0);
        out += "\n";
    }
    out += fmt::format(R"(<text x="{:.1f}" y="{:.1f}" font-size="14" fill="#223">{}</text>)", p.x,
                       p.y - 8, Escape(label));
    return out + "\n";
}

}  // namespace

void WriteTextFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    if (!out)
        throw std::runtime_error(file.string() + ": cannot write the file");
    out << text;
    // Output is buffered, so a full disk may show only here; the flush also reports a failure of
    // the write before it.
    if (!out.flush())
        throw std::runtime_error(file.string() + ": cannot write the file");
}

std::string TimelineCsv(const Timeline& timeline) {
    std::string out =
        "minute,money,earned_per_minute,income_factor,printers,level,ads_watched,revenue,"
        "earned_total,rewarded_ads,interstitial_ads,rewarded_per_hour,interstitial_per_hour\n";
    for (auto& r : timeline) {
        // The rates cover the run up to this row: 3 rewarded ads by minute 30 give 6.00 per hour.
        // A row at minute 0 writes 0 instead of dividing by zero.
        const double hours = r.minute / 60;
        out += fmt::format("{:g},{:.2f},{:.2f},{:.2f},{},{},{},{:.6f},{:.2f},{},{},{:.2f},{:.2f}\n",
                           r.minute, r.money, r.earnedPerMinute, r.incomeFactor, r.printers,
                           r.level, r.adsWatched, r.revenue, r.earnedTotal, r.rewardedAds,
                           r.interstitialAds, hours > 0 ? r.rewardedAds / hours : 0.0,
                           hours > 0 ? r.interstitialAds / hours : 0.0);
    }
    return out;
}

void WriteTimelineCsv(const Timeline& timeline, const std::filesystem::path& file) {
    WriteTextFile(file, TimelineCsv(timeline));
}

std::string TimelineSvg(const Timeline& timeline, const std::string& title) {
    const double width = 960, height = 620;
    const Panel top{80, 60, 840, 220}, bottom{80, 350, 840, 220};
    // maxX starts at 1 so that the divisions by it below hold even when there are no rows or the
    // only one is at minute 0.
    double maxX = 1, maxMoney = 0, maxEarned = 0;
    for (auto& r : timeline) {
        maxX = std::max(maxX, r.minute);
        maxMoney = std::max(maxMoney, r.money);
        maxEarned = std::max(maxEarned, r.earnedPerMinute);
    }
    // The rounded maxima serve both the axis labels and the curves, so round them before either is
    // drawn.
    maxMoney = NiceCeiling(maxMoney);
    maxEarned = NiceCeiling(maxEarned);

    std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" font-family="DejaVu Sans, sans-serif">)",
        width, height);
    svg += "\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg +=
        fmt::format(R"(<text x="80" y="30" font-size="18" fill="#112">{}</text>)", Escape(title));
    svg += "\n";
    // The panels come first because their filled backgrounds would cover anything drawn earlier;
    // the curves come last and lie over the level marks.
    svg += Axes(top, maxX, maxMoney, "Money");
    svg += Axes(bottom, maxX, maxEarned, "Income per minute");
    // Level marks: a dashed line where each new level begins.
    int lastLevel = timeline.empty() ? 0 : timeline.front().level;
    for (auto& r : timeline) {
        // Starting from the first row's level means the opening level gets no mark. A jump from 3
        // to 5 within one minute gives a single mark, L5.
        if (r.level == lastLevel)
            continue;
        lastLevel = r.level;
        // The dashed line crosses both panels at the same minute, while its label is drawn once,
        // in the upper one.
        for (const Panel* p : {&top, &bottom}) {
            const double x = p->x + r.minute / maxX * p->width;
            svg += fmt::format(
                R"(<line x1="{0:.1f}" y1="{1:.1f}" x2="{0:.1f}" y2="{2:.1f}" stroke="#c9a" stroke-dasharray="4 3"/>)",
                x, p->y, p->y + p->height);
            svg += "\n";
        }
        svg += fmt::format(
            R"(<text x="{:.1f}" y="{:.1f}" font-size="10" fill="#a57" text-anchor="middle">L{}</text>)",
            top.x + r.minute / maxX * top.width, top.y + 12, r.level);
        svg += "\n";
    }
    svg += Series(timeline, top, maxX, maxMoney, &TimelineRow::money, "#2a7f3f");
    svg += Series(timeline, bottom, maxX, maxEarned, &TimelineRow::earnedPerMinute, "#2456a6");
    svg += fmt::format(
        R"(<text x="{:.1f}" y="{:.1f}" font-size="12" text-anchor="middle" fill="#445">simulated minutes</text>)",
        bottom.x + bottom.width / 2, bottom.y + bottom.height + 36);
    svg += "\n</svg>\n";
    return svg;
}

void WriteTimelineSvg(const Timeline& timeline, const std::filesystem::path& file,
                      const std::string& title) {
    WriteTextFile(file, TimelineSvg(timeline, title));
}

}  // namespace app
