#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim/Simulator.h"

namespace app {

// Everything one simulated run leaves for a report: which tuning and seed, the summary,
// the milestones, the per-minute timeline and the purchase log. Runs in other processes
// (or on other machines) hand it over as a JSON file.
struct RunResult {
    std::string variant;  // the tuning's name in reports: its economy file's name
    std::string economyFile;
    unsigned seed = 1;
    std::string bot;  // a named bot, or "players" for a players file's segment
    double minutes = 0;
    std::vector<std::string> milestoneIds;  // what summary.milestones holds, in order
    std::string tuning;  // EffectiveTuning() of the economy file, as JSON text; may be empty
    SimSummary summary;
    Timeline timeline;
    std::vector<Purchase> purchases;

    nlohmann::json ToJson() const;
    // Throws std::runtime_error naming `source` and what is wrong.
    static RunResult FromJson(const nlohmann::json& json, const std::string& source);

    void Write(const std::filesystem::path& file) const;
    static RunResult Read(const std::filesystem::path& file);
};

// Every result file (*.json) directly in the folders, in name order. A result file is named
// once however often its folder is given.
std::vector<RunResult> ReadRunResults(const std::vector<std::filesystem::path>& folders);

}  // namespace app
