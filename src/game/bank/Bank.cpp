#include "game/bank/Bank.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/WiringCheck.h"
#include "game/GameEvents.h"
#include "game/MoneyFormat.h"
#include "game/buttons/ButtonsManager.h"
#include "vaultkeep/Vaultkeep.h"

namespace game {

using vaultkeep::Vaultkeep;

namespace {
constexpr const char* OWNER = "Bank";

// The steps are decimal; without this, float error leaves 9.8 + 0.2 at 9.999995, which
// shows as 10.00 but takes the 0.2 step again.
float SnapToThousandth(float v) {
    return std::round(v * 1000.0f) / 1000.0f;
}
}  // namespace

void Bank::Awake() {
    // Both are checked, so that each missing one is named.
    const bool shown = ENGINE_REQUIRE_WIRED(OWNER, moneyText);
    wired = ENGINE_REQUIRE_WIRED(OWNER, buttonsManager) && shown;
    // A bank that does not run must not overwrite the stored balance either.
    if (!wired)
        return;
    if (Vaultkeep::HasKey(MONEY_KEY)) {
        money = Vaultkeep::GetFloat(MONEY_KEY, money);
    } else {
        Vaultkeep::SetFloat(MONEY_KEY, money);
        Vaultkeep::Save();
    }
    moneyText->text = FormatMoney(money);
    income = Vaultkeep::GetFloat(INCOME_KEY, income);
}

bool Bank::CheckMoney(float price) const {
    return wired && money >= price;
}

void Bank::Pay(float price) {
    if (!wired)
        return;  // reported when the bank woke
    money -= price;
    SaveAndUpdate();
}

void Bank::AddMoney(float addedMoney, engine::GameObject* note) {
    if (!wired)
        return;
    float added = addedMoney * income;
    if (isDouble)
        added *= 2;
    money += added;
    SaveAndUpdate();
    if (gameEvents)
        gameEvents->notePrinted.Invoke(
            {added, static_cast<int32_t>(addedMoney), note,
             note ? note->transform()->position() : engine::Vector3::zero()});
}

void Bank::AddMoneyTap(const engine::Vector3& at) {
    if (!wired)
        return;
    const float added = isDouble ? 2.0f : 1.0f;
    money += added;
    SaveAndUpdate();
    if (gameEvents)
        gameEvents->tapped.Invoke({added, at});
}

void Bank::AddMoneyRW(float addedMoney) {
    if (!wired)
        return;
    money += addedMoney;
    SaveAndUpdate();
}

void Bank::SaveAndUpdate() {
    if (!wired)
        return;
    Vaultkeep::SetFloat(MONEY_KEY, money);
    Vaultkeep::Save();
    moneyText->text = FormatMoney(money);
    buttonsManager->CheckButtons();
}

void Bank::UpgradeIncome() {
    if (!wired)
        return;
    income = SnapToThousandth(income + incomeSteps.StepBelow(income));
    Vaultkeep::SetFloat(INCOME_KEY, income);
    Vaultkeep::Save();
}

std::string Bank::FormatMoney(float value) {
    return game::FormatMoney(value);
}

}  // namespace game
