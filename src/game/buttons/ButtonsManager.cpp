#include "game/buttons/ButtonsManager.h"

#include "engine/WiringCheck.h"
#include "game/buttons/Upgrades.h"

namespace game {

namespace {
constexpr const char* OWNER = "ButtonsManager";
}

void ButtonsManager::Awake() {
    // Every button is checked, so that each missing one is named.
    bool complete = ENGINE_REQUIRE_WIRED(OWNER, addPrinterButton);
    complete = ENGINE_REQUIRE_WIRED(OWNER, speedButton) && complete;
    complete = ENGINE_REQUIRE_WIRED(OWNER, billUpgrade) && complete;
    complete = ENGINE_REQUIRE_WIRED(OWNER, incomeButton) && complete;
    wired = ENGINE_REQUIRE_WIRED(OWNER, mergeButton) && complete;
}

void ButtonsManager::CheckButtons() {
    if (!wired)
        return;  // reported when the manager woke
    mergeButton->SetButton();
    speedButton->SetButton();
    billUpgrade->SetButton();
    incomeButton->SetButton();
    addPrinterButton->SetButton();
}

}  // namespace game
