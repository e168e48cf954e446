#pragma once

#include <string>
#include <vector>

#include "app/sim/SweepStats.h"

namespace app {

// A run that did not finish: it stays in the report with what went wrong.
struct FailedRun {
    std::string variant, segment;
    unsigned seed = 0;
    std::string message;
};

// One field moved down and up by a sensitivity sweep: the variants that hold each move.
struct SensitivityMove {
    std::string field;
    double base = 0, down = 0, up = 0;
    std::string downVariant, upVariant;  // empty: the move was not played (and why)
    std::string skipped;
};

// What the report says about how the runs were made, and what it answers.
struct ReportHeading {
    std::string bot;
    double minutes = 0;
    std::string seeds;  // "1..32"
    int runs = 0;
    std::string milestone;                            // the headline's milestone id
    std::vector<std::string> chosenMilestones;        // the designer's own, in order
    std::string baseline;                             // the variant the others are held to
    std::vector<std::pair<std::string, double>> mix;  // segment shares of the overall figures
    std::vector<FailedRun> failed;
    std::vector<SensitivityMove> sensitivity;
    double by = 0;  // the sensitivity's move, 0.1 for 10%
};

// A self-contained HTML page: the headline answer; the milestone table with the share that
// reached each and the interval over those that did; the players' retention, ads by
// placement and revenue; each variant's differences from the baseline with intervals and
// the fields that make it; the sensitivity table and tornado chart; band charts; failed
// runs. No script and nothing fetched from anywhere.
std::string HtmlReport(const std::vector<VariantStats>& variants, const ReportHeading& heading);

// One band chart as a standalone SVG document.
std::string BandChartSvg(const std::vector<VariantStats>& variants, size_t series);

// The sentences that answer the sweep's question, as in the report's headline: for one
// variant the chosen milestones per group; for several, each against the baseline with its
// interval; for a sensitivity sweep the field that moves the milestone most.
std::vector<std::string> HeadlineSentences(const std::vector<VariantStats>& variants,
                                           const ReportHeading& heading);

// The sentence that answers "which reaches it sooner, by how much" for two groups, e.g.
// "b reaches 10 printers 2:31 sooner than a (mean of 32 paired seeds, 95% interval 2:10 to
// 2:52)"; it says so when the interval holds zero.
std::string CompareSentence(const VariantStats& a, const VariantStats& b,
                            const std::string& milestone);

// The share of a group still playing after `days`, and the overall share over the mix.
double RetentionShare(const VariantStats& v, double days);

}  // namespace app
