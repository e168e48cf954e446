#pragma once

#include <string>

#include "engine/GameObject.h"
#include "game/MoneyFormat.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"
#include "game/buttons/UpgradeKinds.h"

namespace testrun {

// A sixth upgrade that exists only in the tests: it raises the income factor and shows it with
// one decimal, and has no max state. Register it with game::UpgradeKinds::Registration.
class TipJarButton : public game::UpgradeButton {
  public:
    TipJarButton();
    bool HasMaxState() const override { return false; }

  protected:
    void ApplyUpgrade() override { bank->UpgradeIncome(); }
    bool IsEnabled() const override { return bank->CheckMoney(price); }
    std::string Information() const override { return game::FormatFixed(bank->income, 1); }
};

inline const game::UpgradeKind TIP_JAR{
    "tip_jar",
    "TIPS",
    "TipJarPrice",
    "tipJarButton",
    {1000, {{}, 1000}},
    game::UpgradeInfo::IncomeFactor,
    [](engine::GameObject& o) -> game::UpgradeButton* { return o.AddComponent<TipJarButton>(); }};

inline TipJarButton::TipJarButton() : UpgradeButton(TIP_JAR, "TipJarButton") {}

}  // namespace testrun
