/*
 * Sells a merge of the printer row, leaving both the test for a possible merge and the merge
 * itself to printersManager.
 */
#include "game/buttons/MergeButton.h"

#include "engine/WiringCheck.h"
#include "game/bank/Bank.h"
#include "game/printer/PrintersManager.h"

namespace game {

bool MergeButton::CheckWiring() const {
    // Both are checked, so that each missing one is named.
    const bool hasRow = ENGINE_REQUIRE_WIRED("MergeButton", printersManager);
    return ENGINE_REQUIRE_WIRED("MergeButton", bank) && hasRow;
}

float MergeButton::PriceStep(float price) {
    return EconomyTuning::Shipped().merge.priceSteps.StepBelow(price);
}

void MergeButton::ApplyUpgrade() {
    printersManager->MergePrinter();
}

bool MergeButton::IsEnabled() const {
    return printersManager->CanMerge() && bank->CheckMoney(price);
}

// A full row is not enough: while a merge is still possible there is something left to sell, so
// both conditions must hold.
bool MergeButton::IsMaxReached() const {
    return printersManager->printersCount >= printersManager->AddLimit() &&
           !printersManager->CanMerge();
}

}  // namespace game
