#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/sim/Milestones.h"
#include "app/sim/SimBot.h"
#include "app/sim/Timeline.h"

namespace app {

struct SimOptions {
    double minutes = 60;
    BotKind bot = BotKind::Greedy;
    unsigned seed = 1;
    int fps = 60;
    // The session player's set session length; each session strays from it by the seed.
    double sessionMinutes = 10;
    // The chance that the ad network fills, drawn by the seed for every half minute of
    // play; 1 leaves filling to the device profile.
    double fillRate = 1;
    // A player of a players file's segment instead of `bot`: it plays in sessions with time
    // away between them and may leave for good; the run also ends after `days` of calendar
    // time.
    std::optional<Segment> player;
    double days = 7;
    // The milestones the run watches, in the order the summary lists them.
    std::vector<MilestoneInfo> milestones = MilestoneList();
    AppOptions app;  // an empty data folder: a fresh temporary one, saves kept in memory
    Platform platform;
    // Runs once the save store is open and before the first scene, e.g. to seed a save.
    std::function<void(GameApp&)> prepare;
    // Runs at the end of every simulated minute, after that minute's row is taken.
    std::function<void(GameApp&, const TimelineRow&)> onMinute;
    // Runs between two sessions of the session player, while no game holds the data folder.
    std::function<void()> betweenSessions;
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
    double earnedTotal = 0;  // every coin that came in, spent or not
    int sessions = 1;
    // Why the run ended before its time (the next session could not start), else empty;
    // the summary is then of the sessions done.
    std::string stoppedEarly;
    MilestoneTimes milestones;  // by SimOptions::milestones
    // A segment's player: calendar time from the first start to the end of the last
    // session, whether it left for good, its rewarded ads by placement, banner time and the
    // revenue of each calendar day (by the day its sessions began).
    std::string segment;
    double segmentShare = 0;
    double calendarSeconds = 0;
    bool churned = false;
    int boostsTaken = 0;
    int lumpSums = 0;
    double bannerSeconds = 0;
    std::vector<double> dailyRevenue;

    double EarnedPerMinute() const;
    double RewardedPerHour() const;
    double InterstitialPerHour() const;
};

// Plays the real game headless, as fast as the machine allows, with a bot for a player:
// the same scenes, store and simulated services as a run from a script. Ads follow the
// device profile. Samples the economy at the end of every simulated minute. The session
// player's run quits the game at the end of each session and starts it again on the same
// data folder, so what it resumes is what the store saved.
class Simulator {
  public:
    explicit Simulator(SimOptions options);
    ~Simulator();

    // Runs to the end; progress (if any) goes to `progress` when the run takes a while.
    SimSummary Run(std::ostream* progress);
    const Timeline& timeline() const { return rows; }
    const std::vector<Purchase>& purchases() const { return purchaseLog; }

  private:
    TimelineRow Sample(GameApp& app, double earned) const;
    SimSummary Summarise(GameApp& app) const;

    SimOptions options;
    std::filesystem::path tempData;
    Timeline rows;
    std::vector<Purchase> purchaseLog;
};

std::string FormatSummary(const SimSummary& summary, const SimOptions& options);
// "12:05" for 725 s; "-" for a milestone not reached.
std::string FormatPlayTime(std::optional<double> seconds);

}  // namespace app
