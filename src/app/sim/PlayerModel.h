#pragma once

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

// A number a player draws: always the same, evenly between two bounds, or exponential
// around a mean (most draws short, a few long).
struct Spread {
    enum class Kind { Fixed, Uniform, Exponential };
    Kind kind = Kind::Fixed;
    double a = 0, b = 0;  // the value; the bounds; the mean

    double Draw(std::mt19937& random) const;
    double Mean() const;
};

// The chance a player leaves at the end of a session: `perSession`, plus `perIdleMinute`
// for every minute of play since its last purchase or milestone, at most `most`.
struct ChurnRule {
    double perSession = 0;
    double perIdleMinute = 0;
    double most = 1;

    double Chance(double idleMinutes) const;
};

// One kind of player. The player's choices are drawn from here; the game's own rules
// (interstitial pacing, the reward window's timing, prices) are not the player's.
struct Segment {
    std::string name;
    double share = 0;      // of all players; 0: run only, never in the overall mix
    Spread tapsPerSecond;  // drawn once per player; 0: never taps
    Spread reactionSeconds{Spread::Kind::Uniform, 0.5, 0.6};  // before each decision
    bool buys = true;          // buys the cheapest affordable upgrade
    double boostChance = 1;    // takes the double-income boost when it is offered
    double lumpSumChance = 1;  // takes the reward window's lump sum; else closes the window
    std::optional<Spread> sessionMinutes;  // none: one session that never stops
    Spread awayMinutes;                    // between sessions
    ChurnRule churn;
};

// The players file: segments of players. Read and checked whole before any run; a field
// of the wrong type, out of range or unknown fails with a ConfigError naming the file and
// the field.
struct PlayerModel {
    std::string source;
    std::vector<Segment> segments;

    static PlayerModel Load(const std::filesystem::path& file);
    static PlayerModel FromJson(const nlohmann::json& json, const std::string& source);
    const Segment* Find(const std::string& name) const;
    // The segments with a share, for the overall mix; their shares sum to 1 here.
    std::vector<std::pair<std::string, double>> Mix() const;
};

// The random stream of one player: its seed and its segment, so that two tunings played by
// the same player see the same draws.
std::mt19937 PlayerRandom(unsigned seed, const std::string& segment);

}  // namespace app
