#include "game/buttons/UpgradeButton.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/MoneyFormat.h"
#include "game/bank/Bank.h"
#include "game/buttons/ButtonsManager.h"
#include "game/buttons/TapMoney.h"
#include "game/haptics/VibrationManager.h"
#include "vaultkeep/Vaultkeep.h"

namespace game {

using vaultkeep::Vaultkeep;

namespace {
constexpr const char* MAX_TEXT = "MAX";
}

void UpgradeButton::Awake() {
    wired = CheckWiring();
    if (!wired)
        return;
    if (!button)
        button = GetComponent<engine::Button>();
    if (!button)
        return;
    pointerDownListener = button->onPointerDown.Subscribe([this] {
        if (tapMoney)
            tapMoney->isClicked = true;
    });
    pointerUpListener = button->onPointerUp.Subscribe([this] {
        if (tapMoney)
            tapMoney->isClicked = false;
    });
    clickListener = button->onClick.Subscribe([this] { UpgradeAction(); });
}

void UpgradeButton::Start() {
    if (!wired)
        return;
    price = Vaultkeep::GetFloat(PriceKey(), price);
    if (HasMaxState() && IsMaxReached()) {
        isMax = true;
        FullFunction();
    } else {
        SetButton();
    }
}

void UpgradeButton::SetButton() {
    if (!wired || (HasMaxState() && isMax))
        return;
    if (priceText)
        priceText->text = FormatMoney(price);
    if (infoText)
        infoText->text = Information();
    if (button)
        button->interactable = IsEnabled();
}

void UpgradeButton::FullFunction() {
    if (!isMax)
        return;
    if (full)
        full->SetActive(true);
    if (infoText)
        infoText->text = MAX_TEXT;
    if (button)
        button->interactable = false;
}

void UpgradeButton::UpgradeAction() {
    if (!wired)
        return;  // reported when the button woke
    const Vaultkeep::SaveBatch purchase;
    if (vibrationManager)
        vibrationManager->Vibrate();
    bank->Pay(price);
    price += priceSteps.StepBelow(price);
    ApplyUpgrade();
    Vaultkeep::SetFloat(PriceKey(), price);
    Vaultkeep::Save();
    if (HasMaxState() && IsMaxReached()) {
        isMax = true;
        FullFunction();
    }
    // The other buttons must see the new row and prices too (a last printer can make a
    // merge possible); a button in its max state ignores the refresh.
    if (buttonsManager)
        buttonsManager->CheckButtons();
}

}  // namespace game
