#include "game/buttons/AddPrinterButton.h"

#include "game/base_system/Bank.h"
#include "game/printer/PrintersManager.h"

namespace game {

float AddPrinterButton::PriceStep(float price) {
    return EconomyTuning::Shipped().addPrinter.priceSteps.StepBelow(price);
}

void AddPrinterButton::ApplyUpgrade() {
    if (printersManager)
        printersManager->AddPrinter();
}

bool AddPrinterButton::IsEnabled() const {
    // Past the add limit a purchase would take the money and add nothing.
    return printersManager && !printersManager->CanMerge() &&
           printersManager->CheckPrinterCount() && bank && bank->CheckMoney(price);
}

std::string AddPrinterButton::Information() const {
    return printersManager ? std::to_string(printersManager->printersCount) : std::string();
}

bool AddPrinterButton::IsMaxReached() const {
    return printersManager && printersManager->printersCount >= printersManager->AddLimit();
}

}  // namespace game
