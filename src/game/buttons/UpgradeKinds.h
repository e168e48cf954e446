#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/EconomyTuning.h"

namespace engine {
class GameObject;
}

namespace game {

class UpgradeButton;

// What the middle line of an upgrade button shows, for front ends that dress it up.
enum class UpgradeInfo {
    None,          // no middle line
    PrinterCount,  // printers in the row, plain digits
    Interval,      // mean print interval of the active printers, seconds
    Denomination,  // mean denomination of the active printers
    IncomeFactor,  // the bank's income factor
};

// Everything that tells one upgrade from another outside its rule: the scene builds one button
// per kind, the buttons manager refreshes them, the economy file tunes them under
// "upgrades.<pressName>", the state line reports them under "buttons.<pressName>".
struct UpgradeKind {
    // The button object's name (what `press` takes), its key in the economy file and the state
    // line.
    std::string pressName;
    std::string title;
    // Where the price is saved.
    std::string priceKey;
    // The buttons manager's name for the button, as its wiring errors write it.
    std::string reference;
    // Start price and steps when the economy file leaves them out.
    UpgradeTuning shipped;
    UpgradeInfo info = UpgradeInfo::None;
    // Adds the button's component to its object.
    UpgradeButton* (*addTo)(engine::GameObject& object) = nullptr;
};

// The table of upgrade kinds, in two fixed orders.
class UpgradeKinds {
  public:
    static const UpgradeKind& AddPrinter();
    static const UpgradeKind& Merge();
    static const UpgradeKind& Speed();
    static const UpgradeKind& Bill();
    static const UpgradeKind& Income();

    // The order of the buttons in the scene, of `press` names and of the state line:
    // add_printer, merge, speed, bill, income.
    static const std::vector<const UpgradeKind*>& Shown();
    // The kinds the game ships with, in the shown order, whatever has been registered since.
    static const std::vector<const UpgradeKind*>& Shipped();
    // The order in which the buttons manager refreshes them after a change of money: merge,
    // speed, bill, income, add_printer (the merge is judged before the printer it makes room
    // for).
    static const std::vector<const UpgradeKind*>& RefreshOrder();
    static const UpgradeKind* Find(std::string_view pressName);

    // Adds `kind` at the end of both orders for as long as the registration lives; the kind must
    // outlive it. For kinds that only tests sell.
    class Registration {
      public:
        explicit Registration(const UpgradeKind& kind);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

      private:
        const UpgradeKind& kind;
    };
};

}  // namespace game
