#pragma once

#include "game/buttons/UpgradeButton.h"

namespace game {

// Buys a higher income factor for printed notes. It never reaches a max state and shows
// the factor with two decimals.
class IncomeButton : public UpgradeButton {
  public:
    static constexpr const char* PRICE_KEY = "IncomePrice__";

    IncomeButton() : UpgradeButton(EconomyTuning::Shipped().income) {}
    const char* PriceKey() const override { return PRICE_KEY; }
    // The step of the shipped price table.
    static float PriceStep(float price);

  protected:
    bool CheckWiring() const override;
    void ApplyUpgrade() override;
    bool IsEnabled() const override;
    std::string Information() const override;
    bool HasMaxState() const override { return false; }
};

}  // namespace game
