/*
 * Builds CSV text from purchase logs and finished sweep runs and returns it as strings; nothing is
 * written to disk here. Each table starts with a header line and adds its rows in input order, so
 * a column added to a header needs its value at the same place in the row code. Names go through
 * the quoting helper, and both purchase tables share one row formatter.
 */
#include "app/sim/SweepFiles.h"

#include <fmt/format.h>

namespace app {

namespace {

// A text field of a CSV row, quoted when it holds a separator or a quote.
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string out = "\"";
    // An inner quote is doubled, so a"b becomes "a""b" and still reads back as one field.
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Ends the line itself, so a caller may put columns before this row but not after it.
std::string PurchaseRow(const Purchase& p) {
    return fmt::format("{:.3f},{},{:.2f},{:.2f}\n", p.time, Field(p.upgrade), p.price,
                       p.balanceBefore);
}

}  // namespace

std::string PurchasesCsv(const std::vector<Purchase>& purchases) {
    std::string out = "time_s,upgrade,price,balance_before\n";
    for (const auto& p : purchases)
        out += PurchaseRow(p);
    return out;
}

std::string RunsTimelineCsv(const std::vector<RunResult>& runs) {
    std::string out =
        "variant,seed,minute,money,earned_per_minute,earned_total,income_factor,printers,level,"
        "rewarded_ads,interstitial_ads,revenue\n";
    for (const auto& run : runs)
        for (const auto& r : run.timeline)
            out += fmt::format("{},{},{:g},{:.2f},{:.2f},{:.2f},{:.2f},{},{},{},{},{:.6f}\n",
                               Field(run.variant), run.seed, r.minute, r.money, r.earnedPerMinute,
                               r.earnedTotal, r.incomeFactor, r.printers, r.level, r.rewardedAds,
                               r.interstitialAds, r.revenue);
    return out;
}

std::string RunsPurchasesCsv(const std::vector<RunResult>& runs) {
    std::string out = "variant,seed,time_s,upgrade,price,balance_before\n";
    for (const auto& run : runs)
        for (const auto& p : run.purchases)
            out += Field(run.variant) + "," + std::to_string(run.seed) + "," + PurchaseRow(p);
    return out;
}

std::string RunsMilestonesCsv(const std::vector<RunResult>& runs) {
    std::string out = "variant,seed";
    // The milestone columns come from MilestoneList(), while each row walks the run's own
    // milestones; both need the same length and order for the columns to line up.
    for (const auto& m : MilestoneList())
        out += std::string(",") + m.id + "_s";
    out += ",earned_total,earned_per_minute,rewarded_per_hour,interstitial_per_hour,revenue\n";
    for (const auto& run : runs) {
        out += Field(run.variant) + "," + std::to_string(run.seed);
        // A milestone not reached leaves its field empty, which keeps the later columns in place;
        // one reached at 725 s gives ",725.0".
        for (const auto& t : run.summary.milestones)
            out += t ? fmt::format(",{:.1f}", *t) : std::string(",");
        const SimSummary& s = run.summary;
        out +=
            fmt::format(",{:.2f},{:.2f},{:.2f},{:.2f},{:.6f}\n", s.earnedTotal, s.EarnedPerMinute(),
                        s.RewardedPerHour(), s.InterstitialPerHour(), s.revenue);
    }
    return out;
}

}  // namespace app
