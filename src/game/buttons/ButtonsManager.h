#pragma once

#include <map>

#include "engine/Component.h"

namespace game {

struct UpgradeKind;
class UpgradeButton;

// Re-checks the upgrade buttons after every change of money, one per kind of the upgrade
// table, in the table's refresh order (merge, speed, bill, income, add printer). A manager
// woken without the button of a kind names each missing one (by the kind's reference name)
// and refreshes none.
class ButtonsManager : public engine::Component {
  public:
    // The button that sells `kind`; null takes it away.
    void Assign(const UpgradeKind& kind, UpgradeButton* button);
    UpgradeButton* ButtonOf(const UpgradeKind& kind) const;

    void CheckButtons();

    void Awake() override;

  private:
    std::map<const UpgradeKind*, UpgradeButton*> buttons;
    bool wired = true;
};

}  // namespace game
