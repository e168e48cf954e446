#pragma once

#include "game/buttons/UpgradeButton.h"

namespace game {

class PrintersManager;

// Buys one more printer (the next slot). Disabled while a merge is possible, so that the
// row is packed before it grows; at the printer limit it reaches its max state.
class AddPrinterButton : public UpgradeButton {
  public:
    static constexpr const char* PRICE_KEY = "AddPrinterPrice";

    PrintersManager* printersManager = nullptr;

    AddPrinterButton() : UpgradeButton(EconomyTuning::Shipped().addPrinter) {}
    const char* PriceKey() const override { return PRICE_KEY; }
    // The step of the shipped price table.
    static float PriceStep(float price);

  protected:
    bool CheckWiring() const override;
    void ApplyUpgrade() override;
    bool IsEnabled() const override;
    std::string Information() const override;
    bool IsMaxReached() const override;
};

}  // namespace game
