#pragma once

#include <vector>

#include "game/buttons/FigureText.h"
#include "game/buttons/UpgradeButton.h"

namespace game {

class PrinterManager;
class PrintersManager;

// An upgrade that needs the printer row as well as the bank.
class PrinterRowButton : public UpgradeButton {
  public:
    PrintersManager* printersManager = nullptr;

  protected:
    using UpgradeButton::UpgradeButton;

    bool CheckWiring() const override;
};

// An upgrade bought for every active printer at once. It is enabled while one active printer
// can still take it, shows the mean of one figure over the active printers, and is at its max
// once the row is full and no printer, active or not, can take it.
class PrinterRowUpgrade : public PrinterRowButton {
  public:
    // Every printer of the row, active or not; a printer is active when its object is.
    std::vector<PrinterManager*> printerManagers;

  protected:
    using PrinterRowButton::PrinterRowButton;

    virtual void UpgradePrinter(PrinterManager& printer) const = 0;
    virtual bool CanUpgrade(const PrinterManager& printer) const = 0;
    // The figure the information text averages, and how the mean is shown.
    virtual float Figure(const PrinterManager& printer) const = 0;
    virtual std::string FormatMean(float mean) const = 0;

    void ApplyUpgrade() override;
    bool IsEnabled() const override;
    std::string Information() const override;
    bool IsMaxReached() const override;

  private:
    mutable FigureText meanText;
};

// Buys one more printer (the next slot). Disabled while a merge is possible, so that the
// row is packed before it grows; at the printer limit it reaches its max state.
class AddPrinterButton : public PrinterRowButton {
  public:
    AddPrinterButton() : PrinterRowButton(UpgradeKinds::AddPrinter(), "AddPrinterButton") {}

  protected:
    void ApplyUpgrade() override;
    bool IsEnabled() const override;
    std::string Information() const override;
    bool IsMaxReached() const override;
};

// Buys a merge of every printer below the top denomination. Enabled only while a merge
// changes something; it has no information text.
class MergeButton : public PrinterRowButton {
  public:
    MergeButton() : PrinterRowButton(UpgradeKinds::Merge(), "MergeButton") {}

  protected:
    void ApplyUpgrade() override;
    bool IsEnabled() const override;
    bool IsMaxReached() const override;
};

// Buys one denomination more for every active printer (up to the top denomination). Shows the mean
// denomination of the active printers.
class BillUpgrade : public PrinterRowUpgrade {
  public:
    BillUpgrade() : PrinterRowUpgrade(UpgradeKinds::Bill(), "BillUpgrade") {}

  protected:
    void UpgradePrinter(PrinterManager& printer) const override;
    bool CanUpgrade(const PrinterManager& printer) const override;
    float Figure(const PrinterManager& printer) const override;
    std::string FormatMean(float mean) const override;
};

// Buys a shorter print interval for every active printer (down to 0.5 s each). Shows the
// mean interval of the active printers.
class SpeedButton : public PrinterRowUpgrade {
  public:
    SpeedButton() : PrinterRowUpgrade(UpgradeKinds::Speed(), "SpeedButton") {}

  protected:
    void UpgradePrinter(PrinterManager& printer) const override;
    bool CanUpgrade(const PrinterManager& printer) const override;
    float Figure(const PrinterManager& printer) const override;
    std::string FormatMean(float mean) const override;
};

// Buys a higher income factor for printed notes. It never reaches a max state and shows
// the factor with two decimals.
class IncomeButton : public UpgradeButton {
  public:
    IncomeButton() : UpgradeButton(UpgradeKinds::Income(), "IncomeButton") {}
    bool HasMaxState() const override { return false; }

  protected:
    void ApplyUpgrade() override;
    bool IsEnabled() const override;
    std::string Information() const override;

  private:
    mutable FigureText incomeText;
};

}  // namespace game
