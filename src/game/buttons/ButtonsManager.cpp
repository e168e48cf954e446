#include "game/buttons/ButtonsManager.h"

#include "game/buttons/AddPrinterButton.h"
#include "game/buttons/BillUpgrade.h"
#include "game/buttons/IncomeButton.h"
#include "game/buttons/MergeButton.h"
#include "game/buttons/SpeedButton.h"

namespace game {

void ButtonsManager::CheckButtons() {
    UpgradeButton* order[] = {mergeButton, speedButton, billUpgrade, incomeButton,
                              addPrinterButton};
    for (auto* button : order)
        if (button)
            button->SetButton();
}

}  // namespace game
