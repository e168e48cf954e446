/*
 * Converts a run's result to JSON and back, and stores and loads it as a file. Write goes through
 * ToJson, and ReadRunResults through Read to FromJson. Timeline rows and purchases are stored as
 * bare arrays without names, so the writing and reading sides must keep the same column order. The
 * tuning and player parts are present only when the run has them. Bad content surfaces as a
 * std::runtime_error that starts with the source's name.
 */
#include "app/sim/RunResult.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace app {

namespace {

using nlohmann::json;

// null keeps "never reached" apart from a time of 0.
json OptionalTime(const std::optional<double>& t) {
    return t ? json(*t) : json(nullptr);
}

}  // namespace

json RunResult::ToJson() const {
    const SimSummary& s = summary;
    json milestones = json::object();
    // Stops at the shorter list. An id without a time is still written in milestoneOrder, and
    // FromJson reads it back as not reached.
    for (size_t i = 0; i < milestoneIds.size() && i < s.milestones.size(); ++i)
        milestones[milestoneIds[i]] = OptionalTime(s.milestones[i]);
    json rows = json::array();
    // FromJson reads these by position, 0 to 9. A new column belongs at the end, or existing files
    // would be misread. adsWatched is left out because it is the sum of the two ad counts.
    for (const auto& r : timeline)
        rows.push_back({r.minute, r.money, r.earnedPerMinute, r.earnedTotal, r.incomeFactor,
                        r.printers, r.level, r.rewardedAds, r.interstitialAds, r.revenue});
    json bought = json::array();
    for (const auto& p : purchases)
        bought.push_back({p.time, p.upgrade, p.price, p.balanceBefore});
    // The JSON object sorts its keys, putting printers_10 before printers_5, so milestoneOrder
    // carries the run's own order. A changed "format" text makes FromJson refuse the file.
    json out = {{"format", "mintpress-sim-run-1"},
                {"variant", variant},
                {"economyFile", economyFile},
                {"seed", seed},
                {"bot", bot},
                {"minutes", minutes},
                {"summary",
                 {{"simulatedSeconds", s.simulatedSeconds},
                  {"wallSeconds", s.wallSeconds},
                  {"money", s.money},
                  {"printers", s.printers},
                  {"incomeFactor", s.incomeFactor},
                  {"level", s.level},
                  {"rewardedAds", s.rewardedAds},
                  {"interstitialAds", s.interstitialAds},
                  {"revenue", s.revenue},
                  {"purchases", s.purchases},
                  {"taps", s.taps},
                  {"errorLines", s.errorLines},
                  {"earnedTotal", s.earnedTotal},
                  {"sessions", s.sessions}}},
                {"milestones", milestones},
                {"milestoneOrder", milestoneIds},
                {"timeline", rows},
                {"purchases", bought}};
    // `tuning` holds JSON as text; parsing it nests it as a value and not as a quoted string. Text
    // that is not valid JSON throws here.
    if (!tuning.empty())
        out["tuning"] = json::parse(tuning);
    // An empty segment name marks a run without a player segment; the part is then left out and
    // FromJson keeps the defaults.
    if (!s.segment.empty())
        out["player"] = {{"segment", s.segment},
                         {"share", s.segmentShare},
                         {"calendarSeconds", s.calendarSeconds},
                         {"churned", s.churned},
                         {"boostsTaken", s.boostsTaken},
                         {"lumpSums", s.lumpSums},
                         {"bannerSeconds", s.bannerSeconds},
                         {"dailyRevenue", s.dailyRevenue}};
    return out;
}

RunResult RunResult::FromJson(const json& j, const std::string& source) {
    try {
        // The object test comes first because value() throws on other types, which would be
        // reported as damage and not as a foreign file.
        if (!j.is_object() || j.value("format", "") != "mintpress-sim-run-1")
            throw std::runtime_error("not a result file of mintpress sim");
        RunResult r;
        r.variant = j.at("variant").get<std::string>();
        r.economyFile = j.at("economyFile").get<std::string>();
        r.seed = j.at("seed").get<unsigned>();
        r.bot = j.at("bot").get<std::string>();
        r.minutes = j.at("minutes").get<double>();
        // at() throws for a missing key and get() for a wrong type; both end in the first handler
        // below as a damaged file.
        const json& s = j.at("summary");
        SimSummary& o = r.summary;
        o.simulatedSeconds = s.at("simulatedSeconds").get<double>();
        o.wallSeconds = s.at("wallSeconds").get<double>();
        o.money = s.at("money").get<double>();
        o.printers = s.at("printers").get<int>();
        o.incomeFactor = s.at("incomeFactor").get<double>();
        o.level = s.at("level").get<int>();
        o.rewardedAds = s.at("rewardedAds").get<int>();
        o.interstitialAds = s.at("interstitialAds").get<int>();
        o.revenue = s.at("revenue").get<double>();
        o.purchases = s.at("purchases").get<int>();
        o.taps = s.at("taps").get<int>();
        o.errorLines = s.at("errorLines").get<int>();
        o.earnedTotal = s.at("earnedTotal").get<double>();
        o.sessions = s.at("sessions").get<int>();
        const json& m = j.at("milestones");
        if (const auto order = j.find("milestoneOrder"); order != j.end()) {
            r.milestoneIds = order->get<std::vector<std::string>>();
        } else {
            // A result without milestoneOrder is taken to list the built-in milestones in their
            // usual order.
            for (const auto& info : MilestoneList())
                r.milestoneIds.push_back(info.id);
        }
        for (const auto& id : r.milestoneIds) {
            // Accepts built-in ids and those with a number, such as level_8; one unknown id
            // rejects the whole result.
            if (!MilestoneFromId(id))
                throw std::runtime_error("unknown milestone " + id);
            // `it` may be the end, so that is tested before it is followed. Ids and times are
            // filled together and stay equal in length.
            const auto it = m.find(id);
            o.milestones.push_back(it == m.end() || it->is_null()
                                       ? std::nullopt
                                       : std::optional<double>(it->get<double>()));
        }
        // Dumped back to text, so spacing and key order may differ from what the run was given.
        if (const auto t = j.find("tuning"); t != j.end())
            r.tuning = t->dump();
        if (const auto p = j.find("player"); p != j.end()) {
            o.segment = p->at("segment").get<std::string>();
            // The one player field that may be absent; the others are required once "player" is
            // there.
            o.segmentShare = p->value("share", 0.0);
            o.calendarSeconds = p->at("calendarSeconds").get<double>();
            o.churned = p->at("churned").get<bool>();
            o.boostsTaken = p->at("boostsTaken").get<int>();
            o.lumpSums = p->at("lumpSums").get<int>();
            o.bannerSeconds = p->at("bannerSeconds").get<double>();
            o.dailyRevenue = p->at("dailyRevenue").get<std::vector<double>>();
        }
        for (const auto& row : j.at("timeline")) {
            TimelineRow t;
            t.minute = row.at(0).get<double>();
            t.money = row.at(1).get<double>();
            t.earnedPerMinute = row.at(2).get<double>();
            t.earnedTotal = row.at(3).get<double>();
            t.incomeFactor = row.at(4).get<double>();
            t.printers = row.at(5).get<int>();
            t.level = row.at(6).get<int>();
            t.rewardedAds = row.at(7).get<int>();
            t.interstitialAds = row.at(8).get<int>();
            // Rebuilt from the stored counts: 3 rewarded and 2 interstitial ads give 5.
            t.adsWatched = t.rewardedAds + t.interstitialAds;
            t.revenue = row.at(9).get<double>();
            r.timeline.push_back(t);
        }
        for (const auto& p : j.at("purchases"))
            r.purchases.push_back({p.at(0).get<double>(), p.at(1).get<std::string>(),
                                   p.at(2).get<double>(), p.at(3).get<double>()});
        return r;
    } catch (const json::exception& e) {
        // json::exception does not derive from std::runtime_error, so it needs its own handler.
        throw std::runtime_error(source + ": damaged result file (" + e.what() + ")");
    } catch (const std::runtime_error& e) {
        // Puts the source in front of the errors thrown above, which do not name it themselves.
        throw std::runtime_error(source + ": " + e.what());
    }
}

void RunResult::Write(const std::filesystem::path& file) const {
    // Written whole under another name first: a reader never sees half a result.
    const auto partial = file.string() + ".part";
    // The ".part" file lies in the same folder, so the rename stays within one file system.
    // ReadRunResults takes only ".json" files and passes over one left behind.
    WriteTextFile(partial, ToJson().dump() + "\n");
    std::error_code ec;
    // The error_code form does not throw, so the failure can be reported with the target's name.
    std::filesystem::rename(partial, file, ec);
    if (ec)
        throw std::runtime_error(file.string() + ": cannot write the file (" + ec.message() + ")");
}

RunResult RunResult::Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error(file.string() + ": cannot read the file");
    // With exceptions turned off, bad syntax gives a discarded value, which is tested next.
    const json j = json::parse(in, nullptr, false);
    if (j.is_discarded())
        throw std::runtime_error(file.string() + ": not valid JSON");
    return FromJson(j, file.string());
}

std::vector<RunResult> ReadRunResults(const std::vector<std::filesystem::path>& folders) {
    std::vector<RunResult> results;
    std::vector<std::filesystem::path> seen;
    for (const auto& folder : folders) {
        std::error_code ec;
        // Also false when the path is missing or cannot be examined, so those cases get the same
        // message.
        if (!std::filesystem::is_directory(folder, ec))
            throw std::runtime_error(folder.string() + ": not a folder");
        std::vector<std::filesystem::path> files;
        // Looks at the folder itself, not at its subfolders.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
        // Directory order is unspecified; sorting makes the order of results repeatable within
        // each folder, while folders keep the order given.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            // Resolves links and "..", so a file reached through two folders, or a folder named
            // twice, is read once, at its first place.
            const auto canonical = std::filesystem::weakly_canonical(f, ec);
            if (std::find(seen.begin(), seen.end(), canonical) != seen.end())
                continue;
            seen.push_back(canonical);
            // A file that cannot be read throws and ends the whole call; results already gathered
            // are dropped.
            results.push_back(RunResult::Read(f));
        }
    }
    return results;
}

}  // namespace app
