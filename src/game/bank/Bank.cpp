#include "game/bank/Bank.h"

#include <cmath>

#include "engine/UI.h"
#include "game/MoneyFormat.h"
#include "game/buttons/ButtonsManager.h"
#include "vaultkeep/Vaultkeep.h"

namespace game {

using vaultkeep::Vaultkeep;

namespace {
// The steps are decimal; without this, float error leaves 9.8 + 0.2 at 9.999995, which
// shows as 10.00 but takes the 0.2 step again.
float SnapToThousandth(float v) {
    return std::round(v * 1000.0f) / 1000.0f;
}
}  // namespace

void Bank::Awake() {
    if (Vaultkeep::HasKey(MONEY_KEY)) {
        money = Vaultkeep::GetFloat(MONEY_KEY, money);
    } else {
        Vaultkeep::SetFloat(MONEY_KEY, money);
        Vaultkeep::Save();
    }
    if (moneyText)
        moneyText->text = FormatMoney(money);
    income = Vaultkeep::GetFloat(INCOME_KEY, income);
}

void Bank::Pay(float price) {
    money -= price;
    SaveAndUpdate();
}

void Bank::AddMoney(float addedMoney) {
    float added = addedMoney * income;
    if (isDouble)
        added *= 2;
    money += added;
    SaveAndUpdate();
}

void Bank::AddMoneyTap() {
    money += isDouble ? 2.0f : 1.0f;
    SaveAndUpdate();
}

void Bank::AddMoneyRW(float addedMoney) {
    money += addedMoney;
    SaveAndUpdate();
}

void Bank::SaveAndUpdate() {
    Vaultkeep::SetFloat(MONEY_KEY, money);
    Vaultkeep::Save();
    if (moneyText)
        moneyText->text = FormatMoney(money);
    if (buttonsManager)
        buttonsManager->CheckButtons();
}

float Bank::IncomeStep(float current) {
    return EconomyTuning::Shipped().incomeSteps.StepBelow(current);
}

void Bank::UpgradeIncome() {
    income = SnapToThousandth(income + incomeSteps.StepBelow(income));
    Vaultkeep::SetFloat(INCOME_KEY, income);
    Vaultkeep::Save();
}

std::string Bank::FormatMoney(float value) {
    return game::FormatMoney(value);
}

}  // namespace game
