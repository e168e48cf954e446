#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

// The tuning a run plays, as the economy file's JSON laid over the shipped file: objects
// merge field by field and a list replaces the shipped list whole, as the game reads it.
// An empty path is the shipped file itself.
nlohmann::json EffectiveTuning(const std::filesystem::path& economyFile);

// Fields by path: "upgrades.speed.finalStep", "upgrades.speed.priceSteps[2].step".
// Throws std::runtime_error naming the path when it does not lead to a number.
double NumberAt(const nlohmann::json& tuning, const std::string& path);
// A whole-number field keeps whole numbers: with `roundWhole` the value is rounded to one,
// otherwise a fraction is written as it is (and the game's check refuses it).
void SetNumberAt(nlohmann::json& tuning, const std::string& path, double value,
                 bool roundWhole = false);
// Every numeric field, objects' fields in name order.
std::vector<std::string> NumericFields(const nlohmann::json& tuning);

struct FieldChange {
    std::string path;
    std::string before, after;  // JSON text; "-" where absent
};
// The fields whose values differ from `base` to `other`, lists compared element by element.
std::vector<FieldChange> TuningChanges(const nlohmann::json& base, const nlohmann::json& other);

}  // namespace app
