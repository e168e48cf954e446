#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EconomyScene.h"
#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "engine/World.h"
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

    // The whole economy as the scene wires it (EconomyScene.h).
    Economy MakeEconomy(float money = 0, int slots = 0, float interval = 4) {
        return BuildEconomy(world, money, slots, interval);
    }

    // A bank as the scene wires it, over a row without slots: only the income button has
    // something to sell, and no printer pays in.
    Bank* MakeBank(float startMoney = 0) { return MakeEconomy(startMoney).bank; }

    // A printer of its own, outside the row.
    PrinterManager* MakePrinter(const std::string& id, Bank* bank, float interval = 4,
                                bool active = true) {
        return BuildPrinter(world, id, bank, interval, active);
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
