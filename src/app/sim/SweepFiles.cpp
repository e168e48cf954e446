/*
 * Builds the CSV tables of a sweep as strings: rows per minute, per purchase and per run. Free
 * text passes through Field, so a comma or quote in a name can't shift the columns. The timeline
 * and purchase tables of several runs start each row with RunLabel and the seed, while the
 * milestone table gives the segment a column of its own. Headers and rows are written separately,
 * so a column added to one must be added to the other at the same place.
 */
#include "app/sim/SweepFiles.h"

#include <fmt/format.h>

#include <algorithm>

namespace app {

namespace {

// A text field of a CSV row, quoted when it holds a separator or a quote.
std::string Field(const std::string& text) {
    // Plain text passes unchanged. Otherwise the whole field is quoted and inner quotes are
    // doubled: a,"b" becomes "a,""b""".
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Ends the line itself, so a caller may put columns before it but not after it.
std::string PurchaseRow(const Purchase& p) {
    return fmt::format("{:.3f},{},{:.2f},{:.2f}\n", p.time, Field(p.upgrade), p.price,
                       p.balanceBefore);
}

// A player's runs are named by their segment too.
std::string RunLabel(const RunResult& run) {
    // Joined first and quoted after; quoting the two parts alone would leave quotes in the middle
    // of a field.
    return Field(run.summary.segment.empty() ? run.variant
                                             : run.variant + "/" + run.summary.segment);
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
    // Revenue keeps six decimals where coins keep two: 0.004 would otherwise read 0.00.
    for (const auto& run : runs)
        for (const auto& r : run.timeline)
            out += fmt::format("{},{},{:g},{:.2f},{:.2f},{:.2f},{:.2f},{},{},{},{},{:.6f}\n",
                               RunLabel(run), run.seed, r.minute, r.money, r.earnedPerMinute,
                               r.earnedTotal, r.incomeFactor, r.printers, r.level, r.rewardedAds,
                               r.interstitialAds, r.revenue);
    return out;
}

std::string RunsPurchasesCsv(const std::vector<RunResult>& runs) {
    std::string out = "variant,seed,time_s,upgrade,price,balance_before\n";
    for (const auto& run : runs)
        for (const auto& p : run.purchases)
            out += RunLabel(run) + "," + std::to_string(run.seed) + "," + PurchaseRow(p);
    return out;
}

std::string RunsMilestonesCsv(const std::vector<RunResult>& runs) {
    // Runs may have watched different milestones, so the columns cover those of all runs. The same
    // one is collected once per run that has it, and WithExtraMilestones has to fold the repeats.
    std::vector<MilestoneInfo> extra;
    bool players = false;
    for (const auto& run : runs) {
        for (const auto& id : run.milestoneIds)
            if (const auto m = MilestoneFromId(id))
                extra.push_back(*m);
        // One run with a segment gives every row the player columns, so the table keeps one width.
        players = players || !run.summary.segment.empty();
    }
    const auto list = WithExtraMilestones(extra);
    std::string out = players ? "variant,segment,seed" : "variant,seed";
    for (const auto& m : list)
        out += "," + m.id + "_s";
    out += ",earned_total,earned_per_minute,rewarded_per_hour,interstitial_per_hour,revenue";
    if (players)
        out += ",sessions,calendar_days,churned,boosts,lump_sums,interstitials,banner_s";
    out += "\n";
    for (const auto& run : runs) {
        const SimSummary& s = run.summary;
        out += Field(run.variant) + (players ? "," + Field(s.segment) : std::string()) + "," +
               std::to_string(run.seed);
        for (const auto& m : list) {
            // Looked up by id, since a run's own order may differ from the columns. An unknown id
            // lands past the end and, like a milestone not reached, leaves an empty cell.
            const size_t at = static_cast<size_t>(
                std::find(run.milestoneIds.begin(), run.milestoneIds.end(), m.id) -
                run.milestoneIds.begin());
            const auto t = at < s.milestones.size() ? s.milestones[at] : std::nullopt;
            out += t ? fmt::format(",{:.1f}", *t) : std::string(",");
        }
        out +=
            fmt::format(",{:.2f},{:.2f},{:.2f},{:.2f},{:.6f}", s.earnedTotal, s.EarnedPerMinute(),
                        s.RewardedPerHour(), s.InterstitialPerHour(), s.revenue);
        // The same condition and order as in the header. 129600 calendar seconds are written as
        // 1.500 days.
        if (players)
            out += fmt::format(",{},{:.3f},{},{},{},{},{:.0f}", s.sessions,
                               s.calendarSeconds / 86400, s.churned ? 1 : 0, s.boostsTaken,
                               s.lumpSums, s.interstitialAds, s.bannerSeconds);
        out += "\n";
    }
    return out;
}

}  // namespace app
