#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/GameEvents.h"
#include "game/bank/Bank.h"
#include "game/buttons/ButtonsManager.h"
#include "game/buttons/TapMoney.h"
#include "game/buttons/UpgradeKinds.h"
#include "game/buttons/Upgrades.h"
#include "game/haptics/VibrationManager.h"
#include "game/printer/ConveyorBelt.h"
#include "game/printer/PrinterManager.h"
#include "game/printer/PrintersManager.h"

// The game scene's economy without its looks, wired the way the shipped scene wires it, for
// any test world. Each builder works inside a BuildScope, so nothing wakes before it is wired;
// a caller that opens its own scope around one may still take references away.
namespace game::testing {

// One printer slot with seven anchors, a note template of eleven faces, a press, a belt and
// the four renderers with ten materials per array.
inline PrinterManager* BuildPrinter(engine::World& world, const std::string& id, Bank* bank,
                                    float interval = 4, bool active = true) {
    engine::World::BuildScope scope(world);
    auto* slot = world.CreateObject(id);
    slot->SetActive(active);
    auto* printer = slot->AddComponent<PrinterManager>();
    printer->id = id;
    printer->timer = interval;
    printer->bank = bank;
    for (int i = 0; i < 7; ++i) {
        auto* anchor = world.CreateObject("anchor" + std::to_string(i), slot->transform());
        anchor->transform()->localPosition = {0, 1, 1.0f - 0.4f * i};
        printer->positions.push_back(anchor->transform());
    }
    printer->moneyPrefab = engine::Prefab([](engine::World& w, engine::Transform* parent) {
        auto* note = w.CreateObject("note", parent);
        for (int k = 0; k <= 10; ++k) {
            auto* face = w.CreateObject("face" + std::to_string(k), note->transform());
            face->AddComponent<engine::Text>("$" + std::to_string(k));
            face->SetActive(false);
        }
        return note;
    });
    printer->txt = world.CreateObject("txt", slot->transform())->AddComponent<engine::Text>();
    printer->press = world.CreateObject("press", slot->transform());
    printer->press->transform()->localPosition = {0, 1.275f, 0};
    for (int k = 0; k < 10; ++k) {
        printer->holeMat.push_back(std::make_shared<engine::Material>("hole" + std::to_string(k)));
        printer->trayMat.push_back(std::make_shared<engine::Material>("tray" + std::to_string(k)));
    }
    auto renderer = [&](const char* name, int slots) {
        std::vector<engine::MaterialRef> list;
        for (int i = 0; i < slots; ++i)
            list.push_back(std::make_shared<engine::Material>(std::string(name) + "_slot"));
        return world.CreateObject(name, slot->transform())->AddComponent<engine::Renderer>(list);
    };
    printer->hole = renderer("hole", 1);
    printer->tray1 = renderer("tray1", 1);
    printer->tray2 = renderer("tray2", 2);
    printer->conveyor = renderer("conveyor", 4);
    printer->conveyorBelt = printer->conveyor->gameObject()->AddComponent<ConveyorBelt>();
    return printer;
}

// A row of `slots` printers "P0", "P1", ... (switched on by the row as it wakes) and
// fourteen camera objects.
inline PrintersManager* BuildRow(engine::World& world, Bank* bank, int slots,
                                 std::vector<PrinterManager*>* out = nullptr, float interval = 4) {
    engine::World::BuildScope scope(world);
    std::vector<PrinterManager*> made;
    for (int i = 0; i < slots; ++i)
        made.push_back(BuildPrinter(world, "P" + std::to_string(i), bank, interval, false));
    auto* row = world.CreateObject("Printers")->AddComponent<PrintersManager>();
    for (auto* p : made)
        row->printers.push_back(p->gameObject());
    for (int i = 0; i < PrintersManager::CAMERA_COUNT; ++i)
        row->cams.push_back(world.CreateObject("cam" + std::to_string(i)));
    if (out)
        *out = made;
    return row;
}

struct Economy {
    Bank* bank = nullptr;
    PrintersManager* row = nullptr;
    std::vector<PrinterManager*> printers;
    TapMoney* tap = nullptr;
    engine::ParticleSystem* clickEffect = nullptr;
    VibrationManager* vibration = nullptr;
    AddPrinterButton* add = nullptr;
    MergeButton* merge = nullptr;
    SpeedButton* speed = nullptr;
    BillUpgrade* bill = nullptr;
    IncomeButton* income = nullptr;
    ButtonsManager* buttons = nullptr;
    GameEvents* events = nullptr;
};

// The button of one upgrade kind: its Button, price text, information text (where it has one)
// and hidden max marker (where it has a max state) on an object named as the scene's press name.
inline UpgradeButton* BuildUpgradeButton(engine::World& world, const UpgradeKind& kind) {
    auto* object = world.CreateObject(kind.pressName);
    UpgradeButton* upgrade = kind.addTo(*object);
    upgrade->button = object->AddComponent<engine::Button>();
    upgrade->priceText =
        world.CreateObject("price", object->transform())->AddComponent<engine::Text>();
    if (upgrade->HasInformation())
        upgrade->infoText =
            world.CreateObject("info", object->transform())->AddComponent<engine::Text>();
    if (upgrade->HasMaxState()) {
        upgrade->full = world.CreateObject("full", object->transform());
        upgrade->full->SetActive(false);
    }
    return upgrade;
}

// The bank with its money text, a row of `slots` printers, the tap check with its click
// effect, the haptic gate with its line, a button of every upgrade kind and their manager, in
// the scene's order, then the scene's announcements. Without slots only the income button has
// something to sell: the other four start in their max state, and no printer pays into the bank.
inline Economy BuildEconomy(engine::World& world, float money = 0, int slots = 0,
                            float interval = 4) {
    engine::World::BuildScope scope(world);
    Economy e;
    auto* object = world.CreateObject("Bank");
    e.bank = object->AddComponent<Bank>();
    e.bank->money = money;
    e.bank->moneyText =
        world.CreateObject("MoneyText", object->transform())->AddComponent<engine::Text>();
    e.row = BuildRow(world, e.bank, slots, &e.printers, interval);

    e.tap = world.CreateObject("TapMoney")->AddComponent<TapMoney>();
    e.tap->bank = e.bank;
    e.clickEffect = world.CreateObject("ClickEffect")->AddComponent<engine::ParticleSystem>();
    e.tap->clickEffect = e.clickEffect;

    auto* vibration = world.CreateObject("vibration");
    e.vibration = vibration->AddComponent<VibrationManager>();
    e.vibration->line = world.CreateObject("line", vibration->transform());
    e.vibration->line->SetActive(false);

    std::vector<UpgradeButton*> sold;
    for (const auto* kind : UpgradeKinds::Shown())
        sold.push_back(BuildUpgradeButton(world, *kind));

    e.buttons = world.CreateObject("ButtonsManager")->AddComponent<ButtonsManager>();
    e.bank->buttonsManager = e.buttons;
    for (size_t i = 0; i < sold.size(); ++i) {
        UpgradeButton* b = sold[i];
        b->bank = e.bank;
        b->buttonsManager = e.buttons;
        b->vibrationManager = e.vibration;
        b->tapMoney = e.tap;
        if (auto* onRow = dynamic_cast<PrinterRowButton*>(b))
            onRow->printersManager = e.row;
        if (auto* perPrinter = dynamic_cast<PrinterRowUpgrade*>(b))
            perPrinter->printerManagers = e.printers;
        e.buttons->Assign(*UpgradeKinds::Shown()[i], b);
    }
    e.add = dynamic_cast<AddPrinterButton*>(e.buttons->ButtonOf(UpgradeKinds::AddPrinter()));
    e.merge = dynamic_cast<MergeButton*>(e.buttons->ButtonOf(UpgradeKinds::Merge()));
    e.speed = dynamic_cast<SpeedButton*>(e.buttons->ButtonOf(UpgradeKinds::Speed()));
    e.bill = dynamic_cast<BillUpgrade*>(e.buttons->ButtonOf(UpgradeKinds::Bill()));
    e.income = dynamic_cast<IncomeButton*>(e.buttons->ButtonOf(UpgradeKinds::Income()));

    e.events = world.CreateObject("GameEvents")->AddComponent<GameEvents>();
    e.bank->gameEvents = e.row->gameEvents = e.events;
    for (const UpgradeKind* kind : UpgradeKinds::Shown())
        e.buttons->ButtonOf(*kind)->gameEvents = e.events;
    return e;
}

}  // namespace game::testing
