#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/sim/PlayerModel.h"
#include "app/sim/SceneObjects.h"

namespace app {

enum class BotKind { Greedy, Tapper, Idle, Session };

std::optional<BotKind> ParseBotKind(const std::string& name);
const char* BotKindName(BotKind kind);

// One purchase the bot made: when (simulated seconds of play), which button, what it cost
// and the balance just before.
struct Purchase {
    double time = 0;
    std::string upgrade;
    double price = 0;
    double balanceBefore = 0;
};

// A player for the simulator. Every decision it takes goes through the same doors a
// person uses: button presses and taps. greedy buys the cheapest affordable enabled
// upgrade and takes the rewarded ads the game offers; tapper does the same and taps the
// play field at a steady rate; idle never touches anything; session plays like greedy in
// sessions of a set length (the simulator quits and restarts the game between them) and
// takes each reward-window offer only by chance, closing the window otherwise. The seed
// varies the reaction delay before each decision, and for the session player whether it
// takes an offer and how long each session lasts. A bot made from a players file's segment
// draws all of that, and its tapping, from the segment.
class SimBot {
  public:
    SimBot(BotKind kind, unsigned seed, float tapsPerSecond = 4.0f);
    SimBot(const Segment& segment, unsigned seed);

    // Called once a frame; acts at most once per decision interval. `playedBefore` is the
    // play time of earlier sessions, so purchase times run on across restarts. `scene` holds
    // what the bot looks at in `app`.
    void Act(GameApp& app, SceneObjects& scene, double playedBefore = 0);
    // A restarted game: its clock starts at zero again.
    void NewSession();
    // Seconds the next session lasts, drawn around `meanSeconds`.
    double DrawSessionLength(double meanSeconds);
    // A draw from the player's own random stream.
    double Draw(const Spread& spread) { return spread.Draw(random); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random); }

    BotKind kind() const { return botKind; }
    int purchases() const { return purchaseCount; }
    int taps() const { return tapCount; }
    const std::vector<Purchase>& purchaseLog() const { return log; }
    // Money the bot's purchases took from the bank since the last call.
    double TakeSpent();
    // A segment's player: rewarded ads by what it pressed for them, and seconds of play
    // with the banner on screen (looked at before each decision).
    int boostsTaken() const { return boosts; }
    int lumpSumsTaken() const { return lumpSums; }
    double bannerSeconds() const { return bannerTime; }

  private:
    enum class Placement { None, Boost, LumpSum };

    void ActAsPlayer(GameApp& app, SceneObjects& scene, double playedBefore);
    void CountAds(GameApp& app, double now);
    void Buy(GameApp& app, SceneObjects& scene, double playedBefore);
    void TakeRewards(GameApp& app, SceneObjects& scene);
    void Tap(GameApp& app, SceneObjects& scene);

    BotKind botKind;
    std::mt19937 random;
    float tapInterval;
    double nextDecision = 0;
    double nextTap = 0;
    bool tapHeld = false;
    // The session player's choice for the reward offer on screen, drawn once per offer.
    std::optional<bool> takesOffer;
    int purchaseCount = 0;
    int tapCount = 0;
    double spent = 0;
    std::vector<Purchase> log;

    std::optional<Segment> segment;
    Placement pending = Placement::None;
    int rewardedSeen = -1;  // the game's count at the last look; -1: not looked yet
    int boosts = 0;
    int lumpSums = 0;
    double bannerTime = 0;
    std::optional<double> bannerSince;
    double boostDeclinedUntil = -1;
};

}  // namespace app
