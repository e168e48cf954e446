#include "game/buttons/MergeButton.h"

#include "game/base_system/Bank.h"
#include "game/printer/PrintersManager.h"

namespace game {

float MergeButton::PriceStep(float price) {
    return EconomyTuning::Shipped().merge.priceSteps.StepBelow(price);
}

void MergeButton::ApplyUpgrade() {
    if (printersManager)
        printersManager->MergePrinter();
}

bool MergeButton::IsEnabled() const {
    return printersManager && printersManager->CanMerge() && bank && bank->CheckMoney(price);
}

bool MergeButton::IsMaxReached() const {
    return printersManager && printersManager->printersCount >= printersManager->AddLimit() &&
           !printersManager->CanMerge();
}

}  // namespace game
