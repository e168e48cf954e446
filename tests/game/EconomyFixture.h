#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "engine/Prefab.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/bank/Bank.h"
#include "game/buttons/ButtonsManager.h"
#include "game/printer/ConveyorBelt.h"
#include "game/printer/PrinterManager.h"
#include "game/printer/PrintersManager.h"
#include "services/ServiceCallLog.h"
#include "vaultkeep/Vaultkeep.h"

namespace game::testing {

inline constexpr double FRAME = 1.0 / 60.0;

// A fresh install: empty preference store and save store, a world of its own, a captured
// log and recorded service calls. Objects are built inside a BuildScope so that nothing
// wakes before it is wired, as in a scene.
class EconomyTest : public ::testing::Test {
  protected:
    EconomyTest() {
        vaultkeep::Vaultkeep::Configure({48271, 16807});
        vaultkeep::Vaultkeep::DeleteAll();
    }

    void Frames(int n, double dt = FRAME) {
        for (int i = 0; i < n; ++i)
            world.Step(dt);
    }
    void Seconds(double s, double dt = FRAME) { Frames(static_cast<int>(s / dt + 0.5), dt); }

    // What the next run reads: the bank dropped and loaded again from the stored image.
    static void Reload() {
        vaultkeep::Vaultkeep::CleanBank();
        vaultkeep::Vaultkeep::ForceLoadPrefs();
    }

    Bank* MakeBank(float startMoney = 0) {
        engine::World::BuildScope scope(world);
        auto* object = world.CreateObject("Bank");
        auto* text =
            world.CreateObject("MoneyText", object->transform())->AddComponent<engine::Text>();
        auto* bank = object->AddComponent<Bank>();
        bank->money = startMoney;
        bank->moneyText = text;
        return bank;
    }

    // One printer slot with seven anchors, a note template of eleven faces, a press, a
    // belt and the four renderers with ten materials per array.
    PrinterManager* MakePrinter(const std::string& id, Bank* bank, float interval = 4,
                                bool active = true) {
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
            printer->holeMat.push_back(
                std::make_shared<engine::Material>("hole" + std::to_string(k)));
            printer->trayMat.push_back(
                std::make_shared<engine::Material>("tray" + std::to_string(k)));
        }
        auto renderer = [&](const char* name, int slots) {
            std::vector<engine::MaterialRef> list;
            for (int i = 0; i < slots; ++i)
                list.push_back(std::make_shared<engine::Material>(std::string(name) + "_slot"));
            return world.CreateObject(name, slot->transform())
                ->AddComponent<engine::Renderer>(list);
        };
        printer->hole = renderer("hole", 1);
        printer->tray1 = renderer("tray1", 1);
        printer->tray2 = renderer("tray2", 2);
        printer->conveyor = renderer("conveyor", 4);
        printer->conveyorBelt = printer->conveyor->gameObject()->AddComponent<ConveyorBelt>();
        return printer;
    }

    // A row of slots (the first `active` ones built active) and fourteen camera objects.
    PrintersManager* MakeRow(Bank* bank, int slots, std::vector<PrinterManager*>* out = nullptr,
                             float interval = 4) {
        std::vector<PrinterManager*> made;
        for (int i = 0; i < slots; ++i)
            made.push_back(MakePrinter("P" + std::to_string(i), bank, interval, false));
        engine::World::BuildScope scope(world);
        auto* manager = world.CreateObject("Printers")->AddComponent<PrintersManager>();
        for (auto* p : made)
            manager->printers.push_back(p->gameObject());
        for (int i = 0; i < 14; ++i)
            manager->cams.push_back(world.CreateObject("cam" + std::to_string(i)));
        if (out)
            *out = made;
        return manager;
    }

    static std::vector<int> Values(const PrintersManager& m) {
        std::vector<int> v;
        for (int i = 0; i < m.SlotCount(); ++i)
            v.push_back(m.IsActive(i) ? m.GetVal(i) : 0);
        return v;
    }

    static int ActiveCamera(const PrintersManager& m) {
        int found = -1;
        for (size_t i = 0; i < m.cams.size(); ++i)
            if (m.cams[i]->activeSelf()) {
                EXPECT_EQ(found, -1) << "two cameras active";
                found = static_cast<int>(i);
            }
        return found;
    }

    engine::ScopedMemoryPrefs prefs;
    engine::LogCapture log;
    services::ServiceCallRecorder calls;
    engine::World world;
};

}  // namespace game::testing
