#pragma once

#include "engine/Component.h"

namespace game {

class AddPrinterButton;
class SpeedButton;
class BillUpgrade;
class IncomeButton;
class MergeButton;

// Re-checks the five upgrade buttons after every change of money, always in the order
// merge, speed, bill, income, add printer. Missing buttons are skipped.
class ButtonsManager : public engine::Component {
  public:
    AddPrinterButton* addPrinterButton = nullptr;
    SpeedButton* speedButton = nullptr;
    BillUpgrade* billUpgrade = nullptr;
    IncomeButton* incomeButton = nullptr;
    MergeButton* mergeButton = nullptr;

    void CheckButtons();
};

}  // namespace game
