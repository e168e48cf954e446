#include "game/buttons/UpgradeButton.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/WiringCheck.h"
#include "game/GameEvents.h"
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

bool UpgradeButton::CheckWiring() const {
    // Every reference is checked, so that each missing one is named.
    bool complete = ENGINE_REQUIRE_WIRED(owner, bank);
    complete = ENGINE_REQUIRE_WIRED(owner, buttonsManager) && complete;
    if (HasMaxState())
        complete = ENGINE_REQUIRE_WIRED(owner, full) && complete;
    if (HasInformation())
        complete = ENGINE_REQUIRE_WIRED(owner, infoText) && complete;
    complete = ENGINE_REQUIRE_WIRED(owner, priceText) && complete;
    complete = ENGINE_REQUIRE_WIRED(owner, button) && complete;
    complete = ENGINE_REQUIRE_WIRED(owner, vibrationManager) && complete;
    return ENGINE_REQUIRE_WIRED(owner, tapMoney) && complete;
}

void UpgradeButton::Awake() {
    // A scene may leave `button` out when the Button sits on this object, as it always does.
    if (!button)
        button = GetComponent<engine::Button>();
    wired = CheckWiring();
    if (!wired)
        return;
    pointerDownListener = button->onPointerDown.Subscribe([this] { tapMoney->isClicked = true; });
    pointerUpListener = button->onPointerUp.Subscribe([this] { tapMoney->isClicked = false; });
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
    priceText->text = shownPrice.Of(price, [](float p) { return FormatMoney(p); });
    if (HasInformation())
        infoText->text = Information();
    button->interactable = IsEnabled();
}

void UpgradeButton::FullFunction() {
    if (!wired || !HasMaxState() || !isMax)
        return;
    full->SetActive(true);
    if (HasInformation())
        infoText->text = MAX_TEXT;
    button->interactable = false;
}

void UpgradeButton::UpgradeAction() {
    if (!wired)
        return;  // reported when the button woke
    const Vaultkeep::SaveBatch purchase;
    vibrationManager->Vibrate();
    bank->Pay(price);
    const float paid = price;
    price += priceSteps.StepBelow(price);
    ApplyUpgrade();
    Vaultkeep::SetFloat(PriceKey(), price);
    Vaultkeep::Save();
    if (gameEvents)
        gameEvents->purchased.Invoke({gameObject()->name(), paid, gameObject()});
    if (HasMaxState() && IsMaxReached()) {
        isMax = true;
        FullFunction();
    }
    // The other buttons must see the new row and prices too (a last printer can make a
    // merge possible); a button in its max state ignores the refresh.
    buttonsManager->CheckButtons();
}

}  // namespace game
