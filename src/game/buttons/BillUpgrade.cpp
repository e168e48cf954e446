/*
 * Raises the denomination of the active printers for one price and decides when that purchase is
 * offered or finished. A refresh by the base button asks Information and IsEnabled; a purchase
 * pays and raises the price first, then runs ApplyUpgrade and asks IsMaxReached. The printers come
 * from printerManagers, while the size of the row and its limit come from printersManager.
 */
#include "game/buttons/BillUpgrade.h"

#include "engine/GameObject.h"
#include "engine/WiringCheck.h"
#include "game/MoneyFormat.h"
#include "game/bank/Bank.h"
#include "game/printer/PrinterManager.h"
#include "game/printer/PrintersManager.h"

namespace game {

namespace {

bool IsActivePrinter(const PrinterManager* p) {
    return p && p->gameObject()->activeSelf();
}
}  // namespace

bool BillUpgrade::CheckWiring() const {
    // Both are checked, so that each missing one is named.
    const bool hasRow = ENGINE_REQUIRE_WIRED("BillUpgrade", printersManager);
    return ENGINE_REQUIRE_WIRED("BillUpgrade", bank) && hasRow;
}

float BillUpgrade::PriceStep(float price) {
    return EconomyTuning::Shipped().bill.priceSteps.StepBelow(price);
}

void BillUpgrade::ApplyUpgrade() {
    for (auto* printer : printerManagers)
        if (IsActivePrinter(printer))
            printer->UpgradePrice();
}

bool BillUpgrade::IsEnabled() const {
    if (!bank->CheckMoney(price))
        return false;
    for (auto* printer : printerManagers)
        if (IsActivePrinter(printer) && printer->value < printer->maxValue)
            return true;
    return false;
}

std::string BillUpgrade::Information() const {
    // The float sum makes the division below a real one: values 1, 2 and 2 give 5 / 3, about 1.67,
    // before the text is formatted.
    float sum = 0;
    int count = 0;
    for (auto* printer : printerManagers)
        if (IsActivePrinter(printer)) {
            sum += static_cast<float>(printer->value);
            ++count;
        }
    // No active printer has no mean to show.
    return FormatFixed(count > 0 ? sum / count : 0.0f, 0);
}

// Inactive printers count here too, so one that is below its top value keeps the button out of its
// max state.
bool BillUpgrade::IsMaxReached() const {
    if (printersManager->printersCount < printersManager->AddLimit())
        return false;
    for (auto* printer : printerManagers)
        if (printer && printer->value < printer->maxValue)
            return false;
    return true;
}

}  // namespace game
