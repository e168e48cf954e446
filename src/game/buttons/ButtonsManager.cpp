#include "game/buttons/ButtonsManager.h"

#include "game/buttons/Upgrades.h"

namespace game {

void ButtonsManager::CheckButtons() {
    UpgradeButton* order[] = {mergeButton, speedButton, billUpgrade, incomeButton,
                              addPrinterButton};
    for (auto* button : order)
        if (button)
            button->SetButton();
}

}  // namespace game
