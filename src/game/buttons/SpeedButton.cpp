/*
 * Shortens the print interval of the active printers for one price and decides when that purchase
 * is offered or finished. The base button asks Information and IsEnabled on a refresh, and runs
 * ApplyUpgrade and then IsMaxReached on a purchase. CheckSpeed on a printer is what decides
 * whether it still counts as upgradable.
 */
#include "game/buttons/SpeedButton.h"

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

bool SpeedButton::CheckWiring() const {
    // Both are checked, so that each missing one is named.
    const bool hasRow = ENGINE_REQUIRE_WIRED("SpeedButton", printersManager);
    return ENGINE_REQUIRE_WIRED("SpeedButton", bank) && hasRow;
}

float SpeedButton::PriceStep(float price) {
    return EconomyTuning::Shipped().speed.priceSteps.StepBelow(price);
}

void SpeedButton::ApplyUpgrade() {
    for (auto* printer : printerManagers)
        if (IsActivePrinter(printer))
            printer->UpgradeTime();
}

// One active printer that passes CheckSpeed is enough; without any, the button stays disabled
// however much money there is.
bool SpeedButton::IsEnabled() const {
    if (!bank->CheckMoney(price))
        return false;
    for (auto* printer : printerManagers)
        if (IsActivePrinter(printer) && printer->CheckSpeed())
            return true;
    return false;
}

// Timers of 1.5 and 2.5 give a mean of 2.
std::string SpeedButton::Information() const {
    float sum = 0;
    int count = 0;
    for (auto* printer : printerManagers)
        if (IsActivePrinter(printer)) {
            sum += printer->timer;
            ++count;
        }
    // No active printer has no mean to show.
    return FormatTrimmed(count > 0 ? sum / count : 0.0f, 3);
}

// The row must be at its add limit first, since a printer added later could still need the
// upgrade.
bool SpeedButton::IsMaxReached() const {
    if (printersManager->printersCount < printersManager->AddLimit())
        return false;
    for (auto* printer : printerManagers)
        if (printer && printer->CheckSpeed())
            return false;
    return true;
}

}  // namespace game
