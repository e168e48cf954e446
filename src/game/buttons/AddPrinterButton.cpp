#include "game/buttons/AddPrinterButton.h"

#include "engine/WiringCheck.h"
#include "game/bank/Bank.h"
#include "game/printer/PrintersManager.h"

namespace game {

bool AddPrinterButton::CheckWiring() const {
    // Both are checked, so that each missing one is named.
    const bool hasRow = ENGINE_REQUIRE_WIRED("AddPrinterButton", printersManager);
    return ENGINE_REQUIRE_WIRED("AddPrinterButton", bank) && hasRow;
}

float AddPrinterButton::PriceStep(float price) {
    return EconomyTuning::Shipped().addPrinter.priceSteps.StepBelow(price);
}

void AddPrinterButton::ApplyUpgrade() {
    printersManager->AddPrinter();
}

bool AddPrinterButton::IsEnabled() const {
    // Past the add limit a purchase would take the money and add nothing.
    return !printersManager->CanMerge() && printersManager->CheckPrinterCount() &&
           bank->CheckMoney(price);
}

std::string AddPrinterButton::Information() const {
    return std::to_string(printersManager->printersCount);
}

bool AddPrinterButton::IsMaxReached() const {
    return printersManager->printersCount >= printersManager->AddLimit();
}

}  // namespace game
