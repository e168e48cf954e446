#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/sim/SceneObjects.h"
#include "app/sim/SimBot.h"

namespace app {

// The moments a designer reads a tuning by. Ids name them in files, labels on screen.
struct MilestoneInfo {
    enum class Kind { FirstMerge, Printers, Level, FirstMax, FirstBoost, MergeNote };
    std::string id;
    std::string label;
    Kind kind = Kind::Printers;
    int threshold = 0;
};

// The milestones every run watches, in the order summaries list them.
const std::vector<MilestoneInfo>& MilestoneList();

// A milestone of the designer's own: "printers>=20", "level>=8", "merge note=$10" (the
// first merge that leaves a printer with a note of at least that value). nullopt for
// anything else.
std::optional<MilestoneInfo> ParseMilestone(const std::string& text);
// The milestone an id of a result file names (a built-in one or one ParseMilestone made).
std::optional<MilestoneInfo> MilestoneFromId(const std::string& id);
// The built-in list followed by `extra`, leaving out those already in it.
std::vector<MilestoneInfo> WithExtraMilestones(const std::vector<MilestoneInfo>& extra);
// The index of `id` in `list`, or list.size().
size_t MilestoneIndex(const std::vector<MilestoneInfo>& list, const std::string& id);
// The milestone a headline is about unless the designer names one: 10 printers.
const char* DefaultHeadlineMilestone();

// When each milestone of a run's list was first reached, in simulated seconds of play;
// nullopt where the run never got there.
using MilestoneTimes = std::vector<std::optional<double>>;

// Watches a run for its milestones. The printer, level, max and boost milestones are read
// from the game as a player sees it, at most every half second of play; the merges come
// from the bot's purchase log to the frame.
class MilestoneTracker {
  public:
    explicit MilestoneTracker(std::vector<MilestoneInfo> list = MilestoneList());

    // `scene` holds what the checks look at in `app`.
    void Observe(GameApp& app, SceneObjects& scene, double now,
                 const std::vector<Purchase>& purchases);
    const MilestoneTimes& times() const { return reached; }

  private:
    void Reach(size_t index, double when);
    void AfterMerge(GameApp& app, SceneObjects& scene, double when);

    std::vector<MilestoneInfo> list;
    MilestoneTimes reached;
    double nextLook = 0;
    size_t purchasesSeen = 0;
};

}  // namespace app
