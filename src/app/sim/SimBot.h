#pragma once

#include <optional>
#include <random>
#include <string>

#include "app/GameApp.h"

namespace app {

enum class BotKind { Greedy, Tapper, Idle };

std::optional<BotKind> ParseBotKind(const std::string& name);
const char* BotKindName(BotKind kind);

// A player for the simulator. Every decision it takes goes through the same doors a
// person uses: button presses and taps. greedy buys the cheapest affordable enabled
// upgrade and takes the rewarded ads the game offers; tapper does the same and taps the
// play field at a steady rate; idle never touches anything.
class SimBot {
  public:
    SimBot(BotKind kind, unsigned seed, float tapsPerSecond = 4.0f);

    // Called once a frame; acts at most once per decision interval.
    void Act(GameApp& app);

    BotKind kind() const { return botKind; }
    int purchases() const { return purchaseCount; }
    int taps() const { return tapCount; }
    // Money the bot's purchases took from the bank since the last call.
    double TakeSpent();

  private:
    void Buy(GameApp& app);
    void TakeRewards(GameApp& app);
    void Tap(GameApp& app);

    BotKind botKind;
    std::mt19937 random;
    float tapInterval;
    double nextDecision = 0;
    double nextTap = 0;
    bool tapHeld = false;
    int purchaseCount = 0;
    int tapCount = 0;
    double spent = 0;
};

}  // namespace app
