#pragma once

#include <vector>

#include "game/buttons/UpgradeButton.h"

namespace game {

class PrinterManager;
class PrintersManager;

// Buys a shorter print interval for every active printer (down to 0.5 s each). Shows the
// mean interval of the active printers.
class SpeedButton : public UpgradeButton {
  public:
    static constexpr const char* PRICE_KEY = "SpeedPrice";

    PrintersManager* printersManager = nullptr;
    // Every printer of the row, active or not; a printer is active when its object is.
    std::vector<PrinterManager*> printerManagers;

    SpeedButton() : UpgradeButton(EconomyTuning::Shipped().speed) {}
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
