#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// One sample of a simulated run, taken at the end of each simulated minute.
struct TimelineRow {
    double minute = 0;
    double money = 0;
    double earnedPerMinute = 0;  // money that came in during the minute
    double incomeFactor = 1;
    int printers = 0;
    int level = 0;
    int adsWatched = 0;
    double revenue = 0;
    double earnedTotal = 0;  // every coin that came in since the start, spent or not
    int rewardedAds = 0;
    int interstitialAds = 0;
};

using Timeline = std::vector<TimelineRow>;

// Writes the timeline as CSV with a header line; numbers never depend on the locale. The
// ads-per-hour columns are the rates over the run up to each row.
void WriteTimelineCsv(const Timeline& timeline, const std::filesystem::path& file);
std::string TimelineCsv(const Timeline& timeline);
// Writes the file whole or throws std::runtime_error naming it.
void WriteTextFile(const std::filesystem::path& file, const std::string& text);
// Writes an SVG chart: money and income per minute over time, with a mark at each level.
void WriteTimelineSvg(const Timeline& timeline, const std::filesystem::path& file,
                      const std::string& title);
std::string TimelineSvg(const Timeline& timeline, const std::string& title);

}  // namespace app
