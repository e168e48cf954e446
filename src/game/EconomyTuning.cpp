/*
 * Looks up banded values by returning the first matching row, so rows must stay sorted: ascending
 * for StepBelow and Duration, descending for StepAbove.
 */
#include "game/EconomyTuning.h"

namespace game {

float StepTable::StepBelow(float value) const {
    // Strict: a value equal to a bound moves on to the next band.
    for (const auto& band : bands)
        if (value < band.bound)
            return band.step;
    return finalStep;
}

float SpeedTuning::StepAbove(float interval) const {
    for (const auto& band : bands)
        if (interval > band.bound)
            return band.step;
    return finalStep;
}

float LevelTuning::Duration(int32_t level) const {
    for (const auto& band : lengths)
        if (level <= band.lastLevel)
            return band.seconds;
    return longest;
}

const EconomyTuning& EconomyTuning::Shipped() {
    static const EconomyTuning shipped;
    return shipped;
}

}  // namespace game
