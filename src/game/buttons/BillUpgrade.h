#pragma once

#include <vector>

#include "game/buttons/UpgradeButton.h"

namespace game {

class PrinterManager;
class PrintersManager;

// Buys one denomination more for every active printer (up to the top denomination). Shows the mean
// denomination of the active printers.
class BillUpgrade : public UpgradeButton {
  public:
    static constexpr const char* PRICE_KEY = "BillPrice";

    PrintersManager* printersManager = nullptr;
    // Every printer of the row, active or not; a printer is active when its object is.
    std::vector<PrinterManager*> printerManagers;

    BillUpgrade() : UpgradeButton(EconomyTuning::Shipped().bill) {}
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
