/*
 * Sells a higher bank income factor: the bank does the raise itself, and the button is enabled on
 * affordability alone, as no upper limit is tested here.
 */
#include "game/buttons/IncomeButton.h"

#include "engine/WiringCheck.h"
#include "game/MoneyFormat.h"
#include "game/bank/Bank.h"

namespace game {

bool IncomeButton::CheckWiring() const {
    return ENGINE_REQUIRE_WIRED("IncomeButton", bank);
}

float IncomeButton::PriceStep(float price) {
    return EconomyTuning::Shipped().income.priceSteps.StepBelow(price);
}

void IncomeButton::ApplyUpgrade() {
    bank->UpgradeIncome();
}

bool IncomeButton::IsEnabled() const {
    return bank->CheckMoney(price);
}

std::string IncomeButton::Information() const {
    return FormatFixed(bank->income, 2);
}

}  // namespace game
