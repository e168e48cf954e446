#include "game/buttons/MergeButton.h"

#include "game/base_system/Bank.h"
#include "game/printer/PrintersManager.h"

namespace game {

namespace {
constexpr PriceBand BANDS[] = {{100, 30},   {250, 120},    {750, 300},
                               {2500, 600}, {10000, 2500}, {20000, 4000}};
constexpr float FINAL_STEP = 7500;
}  // namespace

float MergeButton::PriceStep(float price) {
    return PriceStepFrom(BANDS, FINAL_STEP, price);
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
