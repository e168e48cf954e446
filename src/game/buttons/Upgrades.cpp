/*
 * Supplies the rules that UpgradeButton calls while it refreshes or sells: whether a purchase is
 * possible, what it changes, what the middle line reads and when the button is finished. Bill and
 * speed share one loop over the printers and differ only in four small hooks. On a purchase the
 * price has already been paid and raised when ApplyUpgrade runs. The methods use the bank and the
 * row without null checks, because UpgradeButton stops earlier when CheckWiring has failed.
 */
#include "game/buttons/Upgrades.h"

#include "engine/GameObject.h"
#include "engine/WiringCheck.h"
#include "game/MoneyFormat.h"
#include "game/bank/Bank.h"
#include "game/printer/PrinterManager.h"
#include "game/printer/PrintersManager.h"

namespace game {

namespace {

// A null entry counts as inactive, so the loops may meet empty slots.
bool IsActivePrinter(const PrinterManager* p) {
    return p && p->gameObject()->activeSelf();
}
}  // namespace

bool PrinterRowButton::CheckWiring() const {
    // Both are checked, so that each missing one is named.
    const bool hasRow = ENGINE_REQUIRE_WIRED(owner, printersManager);
    return UpgradeButton::CheckWiring() && hasRow;
}

void PrinterRowUpgrade::ApplyUpgrade() {
    for (auto* printer : printerManagers)
        if (IsActivePrinter(printer))
            UpgradePrinter(*printer);
}

// One upgradable active printer is enough, though the purchase then calls UpgradePrinter on all
// active ones.
bool PrinterRowUpgrade::IsEnabled() const {
    if (!bank->CheckMoney(price))
        return false;
    for (auto* printer : printerManagers)
        if (IsActivePrinter(printer) && CanUpgrade(*printer))
            return true;
    return false;
}

std::string PrinterRowUpgrade::Information() const {
    // Active printers at 1, 1 and 4 give 6 / 3 = 2; an inactive one adds to neither sum nor count.
    float sum = 0;
    int count = 0;
    for (auto* printer : printerManagers)
        if (IsActivePrinter(printer)) {
            sum += Figure(*printer);
            ++count;
        }
    // No active printer has no mean to show.
    return meanText.Of(count > 0 ? sum / count : 0.0f,
                       [this](float mean) { return FormatMean(mean); });
}

// UpgradeButton never clears isMax, so this must not hold too early. With the row one short of its
// limit and every active printer at its cap, the button is disabled but not finished, since a new
// printer may still need the upgrade.
bool PrinterRowUpgrade::IsMaxReached() const {
    if (printersManager->printersCount < printersManager->AddLimit())
        return false;
    for (auto* printer : printerManagers)
        if (printer && CanUpgrade(*printer))
            return false;
    return true;
}

void AddPrinterButton::ApplyUpgrade() {
    printersManager->AddPrinter();
}

bool AddPrinterButton::IsEnabled() const {
    // Past the add limit a purchase would take the money and add nothing.
    // The cheap checks first: CanMerge walks the row.
    return bank->CheckMoney(price) && printersManager->CheckPrinterCount() &&
           !printersManager->CanMerge();
}

std::string AddPrinterButton::Information() const {
    return std::to_string(printersManager->printersCount);
}

bool AddPrinterButton::IsMaxReached() const {
    return printersManager->printersCount >= printersManager->AddLimit();
}

void MergeButton::ApplyUpgrade() {
    printersManager->MergePrinter();
}

bool MergeButton::IsEnabled() const {
    return bank->CheckMoney(price) && printersManager->CanMerge();
}

// While the row can still grow, having nothing to merge only disables the button; it does not
// finish it.
bool MergeButton::IsMaxReached() const {
    return printersManager->printersCount >= printersManager->AddLimit() &&
           !printersManager->CanMerge();
}

void BillUpgrade::UpgradePrinter(PrinterManager& printer) const {
    printer.UpgradePrice();
}

bool BillUpgrade::CanUpgrade(const PrinterManager& printer) const {
    return printer.value < printer.maxValue;
}

// The cast keeps the mean fractional: values 1 and 2 average 1.5, where integer division would
// give 1.
float BillUpgrade::Figure(const PrinterManager& printer) const {
    return static_cast<float>(printer.value);
}

std::string BillUpgrade::FormatMean(float mean) const {
    return FormatFixed(mean, 0);
}

void SpeedButton::UpgradePrinter(PrinterManager& printer) const {
    printer.UpgradeTime();
}

bool SpeedButton::CanUpgrade(const PrinterManager& printer) const {
    return printer.CheckSpeed();
}

float SpeedButton::Figure(const PrinterManager& printer) const {
    return printer.timer;
}

std::string SpeedButton::FormatMean(float mean) const {
    return FormatTrimmed(mean, 3);
}

void IncomeButton::ApplyUpgrade() {
    bank->UpgradeIncome();
}

// With no max state, the price is the only condition.
bool IncomeButton::IsEnabled() const {
    return bank->CheckMoney(price);
}

std::string IncomeButton::Information() const {
    return incomeText.Of(bank->income, [](float income) { return FormatFixed(income, 2); });
}

}  // namespace game
