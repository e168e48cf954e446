#pragma once

#include "game/buttons/UpgradeButton.h"

namespace game {

class PrintersManager;

// Buys a merge of every printer below the top denomination. Enabled only while a merge
// changes something; it has no information text.
class MergeButton : public UpgradeButton {
  public:
    static constexpr const char* PRICE_KEY = "MergePrice";
    static constexpr float DEFAULT_PRICE = 30;

    PrintersManager* printersManager = nullptr;

    MergeButton() : UpgradeButton(DEFAULT_PRICE) {}
    const char* PriceKey() const override { return PRICE_KEY; }
    static float PriceStep(float price);

  protected:
    float NextPriceStep(float oldPrice) const override { return PriceStep(oldPrice); }
    void ApplyUpgrade() override;
    bool IsEnabled() const override;
    bool IsMaxReached() const override;
};

}  // namespace game
