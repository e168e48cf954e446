#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "game/EconomyTuning.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class ButtonsManager;
class GameEvents;

// The one holder of the player's money in the game scene. Every change goes through an
// operation here, is written to the save store ("Money") and saved at once, shown in
// `moneyText`, and followed by a refresh of the upgrade buttons. `Pay` does not check the
// balance: callers only offer what `CheckMoney` allows. `isDouble` belongs to the
// double-income boost and is never saved here. A bank woken without its money text or its
// buttons manager names what is missing, neither reads nor writes the store, and affords
// nothing.
class Bank : public engine::Component {
  public:
    static constexpr const char* MONEY_KEY = "Money";
    static constexpr const char* INCOME_KEY = "IncomeValue";

    engine::Text* moneyText = nullptr;
    // The first run's balance until "Money" exists.
    float money = 0;
    bool isDouble = false;
    ButtonsManager* buttonsManager = nullptr;
    float income = 1;
    // How `UpgradeIncome` raises `income`.
    StepTable incomeSteps = EconomyTuning::Shipped().incomeSteps;
    // Hears of every tap and printed note; optional.
    GameEvents* gameEvents = nullptr;

    bool CheckMoney(float price) const;
    void Pay(float price);
    // A printed note: value x income, doubled while the boost runs. `note` is the note that
    // was stamped, for the announcement.
    void AddMoney(float addedMoney, engine::GameObject* note = nullptr);
    // A tap on the play field at `at`: 1, or 2 while the boost runs; income does not apply.
    void AddMoneyTap(const engine::Vector3& at = {});
    // A reward-window sum, added unchanged.
    void AddMoneyRW(float addedMoney);
    void SaveAndUpdate();
    // Raises income by its step; refreshes neither the balance text nor the buttons.
    void UpgradeIncome();

    static std::string FormatMoney(float value);

    void Awake() override;

  private:
    bool wired = true;
};

}  // namespace game
