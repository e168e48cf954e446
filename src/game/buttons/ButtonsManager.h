#pragma once

#include "engine/Component.h"

namespace game {

class AddPrinterButton;
class SpeedButton;
class BillUpgrade;
class IncomeButton;
class MergeButton;

// Re-checks the five upgrade buttons after every change of money, always in the order
// merge, speed, bill, income, add printer. A manager woken without one of them names each
// missing button and refreshes none.
class ButtonsManager : public engine::Component {
  public:
    AddPrinterButton* addPrinterButton = nullptr;
    SpeedButton* speedButton = nullptr;
    BillUpgrade* billUpgrade = nullptr;
    IncomeButton* incomeButton = nullptr;
    MergeButton* mergeButton = nullptr;

    void CheckButtons();

    void Awake() override;

  private:
    bool wired = true;
};

}  // namespace game
