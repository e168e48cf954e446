#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/sim/SimBot.h"

namespace app {

// The moments a designer reads a tuning by. Ids name them in files, labels on screen.
struct MilestoneInfo {
    const char* id;
    const char* label;
};

const std::vector<MilestoneInfo>& MilestoneList();

// When each milestone of MilestoneList() was first reached, in simulated seconds of play;
// nullopt where the run never got there.
using MilestoneTimes = std::vector<std::optional<double>>;

// Watches a run for its milestones. The printer, level, max and boost milestones are read
// from the game as a player sees it, at most every half second of play; the first merge
// comes from the bot's purchase log to the frame.
class MilestoneTracker {
  public:
    MilestoneTracker();

    void Observe(GameApp& app, double now, const std::vector<Purchase>& purchases);
    const MilestoneTimes& times() const { return reached; }

  private:
    void Reach(size_t index, double when);

    MilestoneTimes reached;
    double nextLook = 0;
    size_t purchasesSeen = 0;
};

}  // namespace app
