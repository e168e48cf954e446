/*
 * Looks up economy numbers in banded tables and by upgrade kind. The first matching row wins, so
 * rows must be sorted: rising for StepBelow() and Duration(), falling for StepAbove().
 */
#include "game/EconomyTuning.h"

#include "game/buttons/UpgradeKinds.h"

namespace game {

float StepTable::StepBelow(float value) const {
    for (const auto& band : bands)
        if (value < band.bound)
            return band.step;
    return finalStep;
}

float SpeedTuning::StepAbove(float interval) const {
    // With the default cuts, an interval of exactly 3 misses the first band and gets 1.0 from the
    // second.
    for (const auto& band : cuts)
        if (interval > band.bound)
            return band.step;
    return finalCut;
}

float LevelTuning::Duration(int32_t level) const {
    // The bound is inclusive: level 3 lasts 60 seconds, level 4 lasts 180.
    for (const auto& band : lengths)
        if (level <= band.upTo)
            return band.seconds;
    return longest;
}

std::map<std::string, UpgradeTuning, std::less<>> EconomyTuning::ShippedUpgrades() {
    std::map<std::string, UpgradeTuning, std::less<>> tunings;
    for (const auto* kind : UpgradeKinds::Shipped())
        tunings.emplace(kind->pressName, kind->shipped);
    return tunings;
}

const UpgradeTuning& EconomyTuning::Upgrade(const UpgradeKind& kind) const {
    const auto it = upgrades.find(kind.pressName);
    return it == upgrades.end() ? kind.shipped : it->second;
}

const EconomyTuning& EconomyTuning::Shipped() {
    static const EconomyTuning shipped;
    return shipped;
}

}  // namespace game
