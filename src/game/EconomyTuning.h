#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game {

// One row of a step table: values below `bound` (or above it, for the print interval)
// move by `step`.
struct StepBand {
    float bound;
    float step;
    bool operator==(const StepBand&) const = default;
};

// A banded step: the first band whose bound lies above the value gives the step, and
// `finalStep` applies beyond every band.
struct StepTable {
    std::vector<StepBand> bands;
    float finalStep = 0;

    float StepBelow(float value) const;
    bool operator==(const StepTable&) const = default;
};

// The interval cut of a speed upgrade: the first band whose bound lies below the interval
// gives the cut, `finalCut` applies at or under every bound; no interval goes below
// `minInterval`.
struct SpeedTuning {
    std::vector<StepBand> cuts{{3, 1.5f}, {2, 1.0f}, {1.5f, 0.1f}, {1, 0.05f}};
    float finalCut = 0.01f;
    float minInterval = 0.5f;

    float StepAbove(float interval) const;
    bool operator==(const SpeedTuning&) const = default;
};

struct UpgradeKind;

struct UpgradeTuning {
    float startPrice;
    StepTable priceSteps;
    bool operator==(const UpgradeTuning&) const = default;
};

// Level lengths by the last level of each band; beyond the table every level lasts
// `longest` seconds.
struct LevelLength {
    int32_t upTo;
    float seconds;
    bool operator==(const LevelLength&) const = default;
};

struct LevelTuning {
    std::vector<LevelLength> lengths{{3, 60},   {5, 180},  {10, 300}, {20, 420}, {30, 480},
                                     {40, 600}, {50, 720}, {60, 900}, {70, 1020}};
    float longest = 1200;

    float Duration(int32_t level) const;
    bool operator==(const LevelTuning&) const = default;
};

struct RewardWindowTuning {
    float rewardPerLevel = 2500;
    float firstOfferAfter = 25;  // real seconds after the game scene starts
    float repeatAfter = 150;     // real seconds after each dismissal
    bool operator==(const RewardWindowTuning&) const = default;
};

// Every tuning number of the printer economy in one plain record. Scene assembly hands
// the parts of it to the game's components; the member defaults are the shipped tuning.
struct EconomyTuning {
    float startingMoney = 0;
    float printInterval = 4;  // of a first-run printer, before its "Timer" is saved

    // Start price and price steps of each upgrade, by its press name: the shipped kinds of the
    // upgrade table at their shipped tuning, unless the economy file says otherwise.
    std::map<std::string, UpgradeTuning, std::less<>> upgrades = ShippedUpgrades();

    SpeedTuning printSpeed;
    // The top denomination: bill upgrades stop there and a merge packs that much per printer.
    int32_t maxDenomination = 10;
    StepTable incomeSteps{{{2, 1.0f}, {5, 0.5f}, {10, 0.2f}, {20, 0.1f}, {50, 0.05f}}, 0.01f};
    LevelTuning levels;
    RewardWindowTuning rewardWindow;
    float boostSeconds = 180;

    // The tuning of `kind`; a kind this record does not hold plays its shipped one.
    const UpgradeTuning& Upgrade(const UpgradeKind& kind) const;

    // The shipped tuning, shared by components that were not handed another.
    static const EconomyTuning& Shipped();
    static std::map<std::string, UpgradeTuning, std::less<>> ShippedUpgrades();
    bool operator==(const EconomyTuning&) const = default;
};

}  // namespace game
