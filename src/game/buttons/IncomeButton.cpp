#include "game/buttons/IncomeButton.h"

#include "game/MoneyFormat.h"
#include "game/base_system/Bank.h"

namespace game {

float IncomeButton::PriceStep(float price) {
    return EconomyTuning::Shipped().income.priceSteps.StepBelow(price);
}

void IncomeButton::ApplyUpgrade() {
    if (bank)
        bank->UpgradeIncome();
}

bool IncomeButton::IsEnabled() const {
    return bank && bank->CheckMoney(price);
}

std::string IncomeButton::Information() const {
    return bank ? FormatFixed(bank->income, 2) : std::string();
}

}  // namespace game
