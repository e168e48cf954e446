#include "game/buttons/ButtonsManager.h"

#include "engine/WiringCheck.h"
#include "game/buttons/UpgradeButton.h"
#include "game/buttons/UpgradeKinds.h"

namespace game {

void ButtonsManager::Assign(const UpgradeKind& kind, UpgradeButton* button) {
    buttons[&kind] = button;
}

UpgradeButton* ButtonsManager::ButtonOf(const UpgradeKind& kind) const {
    const auto it = buttons.find(&kind);
    return it == buttons.end() ? nullptr : it->second;
}

void ButtonsManager::Awake() {
    // Every kind is checked, so that each missing button is named.
    wired = true;
    for (const auto* kind : UpgradeKinds::Shown())
        wired =
            engine::RequireWired(ButtonOf(*kind) != nullptr, "ButtonsManager", kind->reference) &&
            wired;
}

void ButtonsManager::CheckButtons() {
    if (!wired)
        return;  // reported when the manager woke
    for (const auto* kind : UpgradeKinds::RefreshOrder())
        if (auto* button = ButtonOf(*kind))  // a kind registered after the manager woke
            button->SetButton();
}

}  // namespace game
