#pragma once

#include <string>
#include <vector>

#include "app/sim/SweepStats.h"

namespace app {

// What the report says about how the runs were made.
struct ReportHeading {
    std::string bot;
    double minutes = 0;
    std::string seeds;  // "1..32"
    int runs = 0;
};

// A self-contained HTML page: inline SVG band charts (p10 to p90 shaded, p50 drawn) with
// every variant overlaid, the milestone table and, for two variants, their differences.
// No script and nothing fetched from anywhere.
std::string HtmlReport(const std::vector<VariantStats>& variants, const ReportHeading& heading);

// One band chart as a standalone SVG document.
std::string BandChartSvg(const std::vector<VariantStats>& variants, size_t series);

// The sentence that answers "which reaches it sooner, by how much" for two variants, e.g.
// "b reaches 10 printers 2:31 sooner than a (median 12:04 against 14:35)".
std::string CompareSentence(const VariantStats& a, const VariantStats& b, size_t milestone);

}  // namespace app
