#pragma once

#include "game/buttons/UpgradeButton.h"

namespace game {

class PrintersManager;

// Buys a merge of every printer below the top denomination. Enabled only while a merge
// changes something; it has no information text.
class MergeButton : public UpgradeButton {
  public:
    static constexpr const char* PRICE_KEY = "MergePrice";

    PrintersManager* printersManager = nullptr;

    MergeButton() : UpgradeButton(EconomyTuning::Shipped().merge) {}
    const char* PriceKey() const override { return PRICE_KEY; }
    // The step of the shipped price table.
    static float PriceStep(float price);

  protected:
    bool CheckWiring() const override;
    void ApplyUpgrade() override;
    bool IsEnabled() const override;
    bool IsMaxReached() const override;
};

}  // namespace game
