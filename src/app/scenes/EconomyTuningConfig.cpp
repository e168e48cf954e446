/*
 * Turns the economy file into a game::EconomyTuning. Read refuses unknown fields at the top, then
 * hands the root section to one helper for each group, and each helper writes just its own part of
 * the record. The record starts with its defaults, so a missing section or field leaves them
 * standing, while a list that is given replaces the default list whole. Lists of bands must run
 * strictly one way, which is checked entry by entry as they are read.
 */
#include "app/scenes/EconomyTuningConfig.h"

#include <string>
#include <vector>

#include "engine/ConfigFields.h"
#include "game/buttons/UpgradeKinds.h"

namespace app {

namespace {

using engine::Bounds;
using engine::ConfigList;
using engine::ConfigSection;

constexpr int32_t MAX_LEVEL = 1000000;

// Reads a list of bands, each an object of a bound and a step, into `bands`; `rising` says
// which way the bounds must run.
void ReadBands(const ConfigList& list, const char* boundKey, const char* stepKey, bool rising,
               std::vector<game::StepBand>& bands) {
    // Drops the default bands first; otherwise the first entry would be compared with the last
    // default bound and appended after it.
    bands.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        const ConfigSection band = list.Section(i);
        band.OnlyFields({boundKey, stepKey});
        game::StepBand b{band.Required<float>(boundKey, Bounds::MoreThan(0)),
                         band.Required<float>(stepKey, Bounds::MoreThan(0))};
        // Equal bounds fail too: rising bounds 10, 20, 20 stop at the third entry, as do falling
        // ones 3, 2, 2. The negated form also refuses a bound that is not a number.
        if (!bands.empty() &&
            (rising ? !(b.bound > bands.back().bound) : !(b.bound < bands.back().bound)))
            band.Fail(boundKey, rising ? "must be above the bound before it"
                                       : "must be below the bound before it");
        bands.push_back(b);
    }
}

// Bands of "below" bounds, rising: a value below each bound moves by its step.
void ReadBelowBands(const ConfigSection& node, const char* listKey, game::StepTable& table) {
    // Read on its own, so it can change while the default bands stay.
    node.Read("finalStep", table.finalStep, Bounds::MoreThan(0));
    if (const auto list = node.List(listKey))
        ReadBands(*list, "below", "step", true, table.bands);
}

void ReadUpgrades(const ConfigSection& root, game::EconomyTuning& t) {
    const auto node = root.Section("upgrades");
    if (!node)
        return;
    // The allowed names come from the shown upgrade kinds, so a kind added there is accepted here
    // under its pressName.
    std::vector<std::string> names;
    for (const auto* kind : game::UpgradeKinds::Shown())
        names.push_back(kind->pressName);
    node->OnlyFields(names);
    for (const auto* kind : game::UpgradeKinds::Shown()) {
        // Works on a copy of the kind's current values, so fields left out keep them.
        game::UpgradeTuning tuning = t.Upgrade(*kind);
        if (const auto upgrade = node->Section(kind->pressName)) {
            upgrade->OnlyFields({"startPrice", "priceSteps", "finalStep"});
            upgrade->Read("startPrice", tuning.startPrice, Bounds::AtLeast(0));
            ReadBelowBands(*upgrade, "priceSteps", tuning.priceSteps);
        }
        // Stored even for a kind the file does not mention: once "upgrades" exists, each shown
        // kind has an entry.
        t.upgrades[kind->pressName] = tuning;
    }
}

void ReadPrintSpeed(const ConfigSection& root, game::SpeedTuning& t) {
    const auto node = root.Section("printSpeed");
    if (!node)
        return;
    node->OnlyFields({"cuts", "finalCut", "minInterval"});
    node->Read("minInterval", t.minInterval, Bounds::MoreThan(0));
    node->Read("finalCut", t.finalCut, Bounds::MoreThan(0));
    // These bounds must fall, for example 3, 2, 1, unlike the rising "below" bounds.
    if (const auto list = node->List("cuts"))
        ReadBands(*list, "above", "cut", false, t.cuts);
}

void ReadIncome(const ConfigSection& root, game::StepTable& t) {
    if (const auto node = root.Section("income")) {
        node->OnlyFields({"steps", "finalStep"});
        ReadBelowBands(*node, "steps", t);
    }
}

void ReadLevels(const ConfigSection& root, game::LevelTuning& t) {
    const auto node = root.Section("levels");
    if (!node)
        return;
    node->OnlyFields({"lengths", "longest"});
    // Read before the early return below, so it takes effect without a "lengths" list.
    node->Read("longest", t.longest, Bounds::MoreThan(0));
    const auto list = node->List("lengths");
    if (!list)
        return;
    t.lengths.clear();
    for (size_t i = 0; i < list->size(); ++i) {
        const ConfigSection band = list->Section(i);
        band.OnlyFields({"upTo", "seconds"});
        const game::LevelLength b{band.Required<int32_t>("upTo", Bounds::From(1, MAX_LEVEL)),
                                  band.Required<float>("seconds", Bounds::MoreThan(0))};
        // Strictly rising: after a band up to level 10, the next must reach at least 11.
        if (!t.lengths.empty() && b.upTo <= t.lengths.back().upTo)
            band.Fail("upTo", "must be above the level before it");
        t.lengths.push_back(b);
    }
}

void ReadRewardWindow(const ConfigSection& root, game::RewardWindowTuning& t) {
    if (const auto node = root.Section("rewardWindow")) {
        node->OnlyFields({"rewardPerLevel", "firstOfferAfter", "repeatAfter"});
        node->Read("rewardPerLevel", t.rewardPerLevel, Bounds::AtLeast(0));
        node->Read("firstOfferAfter", t.firstOfferAfter, Bounds::AtLeast(0));
        // Zero is refused here, though firstOfferAfter may be zero.
        node->Read("repeatAfter", t.repeatAfter, Bounds::MoreThan(0));
    }
}

void ReadBoost(const ConfigSection& root, float& seconds) {
    if (const auto node = root.Section("boost")) {
        node->OnlyFields({"seconds"});
        node->Read("seconds", seconds, Bounds::MoreThan(0));
    }
}

}  // namespace

game::EconomyTuning EconomyTuningConfig::Load(const std::filesystem::path& file) {
    return Read(ConfigFile::Load(file));
}

game::EconomyTuning EconomyTuningConfig::Read(const ConfigFile& file) {
    const ConfigSection root = file.Root();
    root.OnlyFields({"startingMoney", "printInterval", "upgrades", "printSpeed", "maxDenomination",
                     "income", "levels", "rewardWindow", "boost"});
    game::EconomyTuning t;
    // Money may start at zero, but the interval must be above it.
    root.Read("startingMoney", t.startingMoney, Bounds::AtLeast(0));
    root.Read("printInterval", t.printInterval, Bounds::MoreThan(0));
    ReadUpgrades(root, t);
    ReadPrintSpeed(root, t.printSpeed);
    root.Read("maxDenomination", t.maxDenomination, Bounds::From(1, 10));
    ReadIncome(root, t.incomeSteps);
    ReadLevels(root, t.levels);
    ReadRewardWindow(root, t.rewardWindow);
    ReadBoost(root, t.boostSeconds);
    return t;
}

}  // namespace app
