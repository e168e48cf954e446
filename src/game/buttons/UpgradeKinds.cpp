/*
 * Holds one record per upgrade and the orders in which the kinds are listed and refreshed. The
 * shipped records are function-local statics, built on first call, so each address is stable and
 * serves as the kind's identity: the orders store pointers and a button keeps a reference.
 * Registrations append to the two live orders and leave the shipped list alone.
 */
#include "game/buttons/UpgradeKinds.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "game/buttons/Upgrades.h"

namespace game {

namespace {

// Gives each component type a plain function of one signature, so a kind can carry its factory as
// data.
template <class T>
UpgradeButton* Add(engine::GameObject& object) {
    return object.AddComponent<T>();
}

struct Orders {
    std::vector<const UpgradeKind*> shown = UpgradeKinds::Shipped();
    std::vector<const UpgradeKind*> refresh{&UpgradeKinds::Merge(), &UpgradeKinds::Speed(),
                                            &UpgradeKinds::Bill(), &UpgradeKinds::Income(),
                                            &UpgradeKinds::AddPrinter()};
};

Orders& TheOrders() {
    static Orders orders;
    return orders;
}

}  // namespace

const UpgradeKind& UpgradeKinds::AddPrinter() {
    // The strings are set by position, so swapping two of them still compiles.
    static const UpgradeKind kind{
        "add_printer",
        "PRINTER",
        "AddPrinterPrice",
        "addPrinterButton",
        {10, {{{50, 10}, {250, 50}, {750, 100}, {2500, 500}, {10000, 1000}, {25000, 2500}}, 5000}},
        UpgradeInfo::PrinterCount,
        &Add<AddPrinterButton>};
    return kind;
}

const UpgradeKind& UpgradeKinds::Merge() {
    // Each pair is a price bound and the step used below it; the lone last number serves prices
    // past the bounds. From 30 the price goes to 60, 90 and 120, then in the next band to 240 and
    // 360.
    static const UpgradeKind kind{
        "merge",
        "MERGE",
        "MergePrice",
        "mergeButton",
        {30,
         {{{100, 30}, {250, 120}, {750, 300}, {2500, 600}, {10000, 2500}, {20000, 4000}}, 7500}},
        UpgradeInfo::None,
        &Add<MergeButton>};
    return kind;
}

const UpgradeKind& UpgradeKinds::Speed() {
    static const UpgradeKind kind{
        "speed",
        "SPEED",
        "SpeedPrice",
        "speedButton",
        {15, {{{100, 25}, {500, 50}, {2500, 350}, {10000, 1000}, {20000, 2500}}, 5000}},
        UpgradeInfo::Interval,
        &Add<SpeedButton>};
    return kind;
}

const UpgradeKind& UpgradeKinds::Bill() {
    static const UpgradeKind kind{
        "bill",
        "BILL",
        "BillPrice",
        "billUpgrade",
        {50, {{{250, 75}, {1000, 400}, {5000, 1000}, {10000, 3000}}, 7500}},
        UpgradeInfo::Denomination,
        &Add<BillUpgrade>};
    return kind;
}

const UpgradeKind& UpgradeKinds::Income() {
    // The trailing underscores are part of the key: a price saved under it would not be found
    // under another spelling.
    static const UpgradeKind kind{
        "income",
        "INCOME",
        "IncomePrice__",
        "incomeButton",
        {5, {{{50, 10}, {250, 50}, {750, 150}, {2500, 500}, {10000, 2000}}, 3000}},
        UpgradeInfo::IncomeFactor,
        &Add<IncomeButton>};
    return kind;
}

const std::vector<const UpgradeKind*>& UpgradeKinds::Shown() {
    return TheOrders().shown;
}

const std::vector<const UpgradeKind*>& UpgradeKinds::Shipped() {
    static const std::vector<const UpgradeKind*> shipped{&AddPrinter(), &Merge(), &Speed(), &Bill(),
                                                         &Income()};
    return shipped;
}

const std::vector<const UpgradeKind*>& UpgradeKinds::RefreshOrder() {
    return TheOrders().refresh;
}

// The first match wins, so a registered kind that repeats a shipped name is not found.
const UpgradeKind* UpgradeKinds::Find(std::string_view pressName) {
    for (const auto* kind : Shown())
        if (kind->pressName == pressName)
            return kind;
    return nullptr;
}

UpgradeKinds::Registration::Registration(const UpgradeKind& kind) : kind(kind) {
    TheOrders().shown.push_back(&kind);
    TheOrders().refresh.push_back(&kind);
}

UpgradeKinds::Registration::~Registration() {
    // Removes every entry with this address, so a kind registered twice is gone once the first of
    // its registrations ends.
    std::erase(TheOrders().shown, &kind);
    std::erase(TheOrders().refresh, &kind);
}

}  // namespace game
