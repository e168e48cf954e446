/*
 * Notes when a run first reaches each milestone. A milestone is known throughout by its position
 * in MilestoneList(), and Observe fills those positions from the purchase log and from the state
 * of the game's objects. It is meant to be called again and again with a rising time and the same
 * growing log.
 */
#include "app/sim/Milestones.h"

#include "game/ad/DoubleIncomeButton.h"
#include "game/buttons/UpgradeButton.h"
#include "game/level/LevelManager.h"
#include "game/printer/PrintersManager.h"

namespace app {

namespace {

constexpr double LOOK_INTERVAL = 0.5;
constexpr size_t FIRST_MERGE = 0;
// Mark i of a group belongs to list entry FIRST_..._MARK + i: 25 printers is i = 2, so entry 1 + 2
// = 3. The marks, these offsets and MilestoneList() must change together.
constexpr int PRINTER_MARKS[] = {5, 10, 25, 50};
constexpr int LEVEL_MARKS[] = {5, 10, 20, 50};
constexpr size_t FIRST_PRINTER_MARK = 1;
constexpr size_t FIRST_LEVEL_MARK = 5;
constexpr size_t FIRST_MAX = 9;
constexpr size_t FIRST_BOOST = 10;

}  // namespace

const std::vector<MilestoneInfo>& MilestoneList() {
    static const std::vector<MilestoneInfo> list = {
        {"first_merge", "first merge"}, {"printers_5", "5 printers"},
        {"printers_10", "10 printers"}, {"printers_25", "25 printers"},
        {"printers_50", "50 printers"}, {"level_5", "level 5"},
        {"level_10", "level 10"},       {"level_20", "level 20"},
        {"level_50", "level 50"},       {"first_max", "first upgrade at its maximum"},
        {"first_boost", "first boost"},
    };
    return list;
}

MilestoneTracker::MilestoneTracker() : reached(MilestoneList().size()) {}

// Only the first call for an index counts; later ones leave the time alone.
void MilestoneTracker::Reach(size_t index, double when) {
    if (!reached[index])
        reached[index] = when;
}

void MilestoneTracker::Observe(GameApp& app, double now, const std::vector<Purchase>& purchases) {
    // Runs before the interval check and goes on from the last entry seen, so each purchase is
    // examined once and a merge keeps its own logged time.
    for (; purchasesSeen < purchases.size(); ++purchasesSeen)
        if (purchases[purchasesSeen].upgrade == "merge")
            Reach(FIRST_MERGE, purchases[purchasesSeen].time);
    if (now < nextLook)
        return;
    nextLook = now + LOOK_INTERVAL;
    engine::World& world = app.world();
    if (auto* row = world.FindFirstObjectByType<game::PrintersManager>())
        for (size_t i = 0; i < std::size(PRINTER_MARKS); ++i)
            if (row->printersCount >= PRINTER_MARKS[i])
                Reach(FIRST_PRINTER_MARK + i, now);
    if (auto* levels = world.FindFirstObjectByType<game::LevelManager>())
        for (size_t i = 0; i < std::size(LEVEL_MARKS); ++i)
            if (levels->CurrentLevel() >= LEVEL_MARKS[i])
                Reach(FIRST_LEVEL_MARK + i, now);
    // Once this is reached, the walk over all objects is skipped.
    if (!reached[FIRST_MAX])
        for (auto* object : world.Objects())
            if (auto* upgrade = object->GetComponent<game::UpgradeButton>();
                upgrade && upgrade->isMax) {
                Reach(FIRST_MAX, now);
                break;
            }
    if (auto* boost = world.FindFirstObjectByType<game::DoubleIncomeButton>();
        boost && boost->isDouble)
        Reach(FIRST_BOOST, now);
}

}  // namespace app
