#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/sim/SimBot.h"
#include "app/sim/Timeline.h"

namespace app {

struct SimOptions {
    double minutes = 60;
    BotKind bot = BotKind::Greedy;
    unsigned seed = 1;
    int fps = 60;
    AppOptions app;  // an empty data folder: a fresh temporary one, saves kept in memory
    // Runs once the save store is open and before the first scene, e.g. to seed a save.
    std::function<void(GameApp&)> prepare;
    // Runs at the end of every simulated minute, after that minute's row is taken.
    std::function<void(GameApp&, const TimelineRow&)> onMinute;
};

struct SimSummary {
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    double money = 0;
    std::string moneyText;
    int printers = 0;
    std::vector<int> denominations;  // of the active printers, in slot order
    double incomeFactor = 1;
    int level = 0;
    int rewardedAds = 0;
    int interstitialAds = 0;
    double revenue = 0;
    int purchases = 0;
    int taps = 0;
    int errorLines = 0;
};

// Plays the real game headless, as fast as the machine allows, with a bot for a player:
// the same scenes, store and simulated services as a run from a script. Ads follow the
// device profile. Samples the economy at the end of every simulated minute.
class Simulator {
  public:
    explicit Simulator(SimOptions options);
    ~Simulator();

    // Runs to the end; progress (if any) goes to `progress` when the run takes a while.
    SimSummary Run(std::ostream* progress);
    const Timeline& timeline() const { return rows; }

  private:
    TimelineRow Sample(GameApp& app, double earned) const;
    SimSummary Summarise(GameApp& app) const;

    SimOptions options;
    std::filesystem::path tempData;
    Timeline rows;
};

std::string FormatSummary(const SimSummary& summary, const SimOptions& options);

}  // namespace app
