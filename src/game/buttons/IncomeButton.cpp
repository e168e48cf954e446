#include "game/buttons/IncomeButton.h"

#include "game/MoneyFormat.h"
#include "game/base_system/Bank.h"

namespace game {

namespace {
constexpr PriceBand BANDS[] = {{50, 10}, {250, 50}, {750, 150}, {2500, 500}, {10000, 2000}};
constexpr float FINAL_STEP = 3000;
}  // namespace

float IncomeButton::PriceStep(float price) {
    return PriceStepFrom(BANDS, FINAL_STEP, price);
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
