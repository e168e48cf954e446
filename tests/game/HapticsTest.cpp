/*
 * Checks the haptic gate both behind a real purchase and on its own. Calls to the gate end up as
 * recorded "haptics"/"play" service calls, which the tests count, while its on/off state is read
 * from the line object and from the stored "VibrationStatus" key. Time moves only when the fixture
 * steps the world, so frames must run before a tick can pass.
 */
#include "EconomyFixture.h"

#include "game/buttons/Upgrades.h"
#include "game/haptics/VibrationManager.h"

namespace game {
namespace {

using testing::Economy;
using testing::EconomyTest;
using vaultkeep::Vaultkeep;

class HapticsTest : public EconomyTest {
  protected:
    // The build scope holds back waking until the line is wired, because the gate sets the line
    // from the stored status as it wakes.
    VibrationManager* MakeGate(bool lineShown = false) {
        engine::World::BuildScope scope(world);
        auto* object = world.CreateObject("vibration");
        auto* gate = object->AddComponent<VibrationManager>();
        gate->line = world.CreateObject("line", object->transform());
        gate->line->SetActive(lineShown);
        return gate;
    }
    size_t Ticks() const { return calls.Calls("haptics", "play").size(); }
};

TEST_F(HapticsTest, APurchaseTicksTheLightImpactPreset) {
    const Economy economy = MakeEconomy(100);
    // Frames must pass before the click, since a gate that has seen no time yet refuses to tick.
    Frames(2);
    economy.income->button->Click();
    const auto plays = calls.Calls("haptics", "play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].args, (nlohmann::json{{"preset", "LightImpact"}}));
}

TEST_F(HapticsTest, TicksAreAtLeastTheGateApart) {
    // The gate is 0.17 s wide: 0.1 s is 6 frames and swallows the second tick, 0.2 s is 12 frames
    // and lets it through.
    const struct {
        double gap;
        size_t ticks;
    } cases[] = {{0.1, 1}, {0.2, 2}};
    for (const auto& c : cases) {
        VibrationManager* gate = MakeGate();
        calls.Clear();
        gate->Vibrate();  // before any frame the wait is exactly 0.17: not above the gate
        EXPECT_EQ(Ticks(), 0u);
        Frames(1);
        gate->Vibrate();
        Seconds(c.gap);
        gate->Vibrate();
        EXPECT_EQ(Ticks(), c.ticks) << "gap " << c.gap;
        engine::GameObject::Destroy(gate->gameObject());
        Frames(1);
    }
}

TEST_F(HapticsTest, TheSwitchIsSavedAndShownByTheLine) {
    VibrationManager* gate = MakeGate();
    Frames(1);
    gate->ChangeStatus();
    EXPECT_TRUE(gate->isOff);
    EXPECT_TRUE(gate->line->activeSelf());
    gate->Vibrate();
    EXPECT_EQ(Ticks(), 0u);
    // Reloading drops the values in memory, so the check passes only if ChangeStatus itself wrote
    // the status to the store.
    Reload();
    EXPECT_EQ(Vaultkeep::GetString("VibrationStatus"), "Off");
    gate->ChangeStatus();
    EXPECT_FALSE(gate->line->activeSelf());
    Reload();
    EXPECT_EQ(Vaultkeep::GetString("VibrationStatus"), "On");
}

TEST_F(HapticsTest, TheStoredStatusIsReadWhenTheGateIsCreated) {
    const struct {
        const char* stored;  // null: absent
        bool lineBefore, off, lineAfter;
    } cases[] = {
        {"Off", false, true, true},
        {"On", true, false, false},
        {"off", true, false, false},   // only "Off" switches haptics off
        {nullptr, true, false, true},  // absent: the scene's marker stays as it is
    };
    for (const auto& c : cases) {
        Vaultkeep::DeleteKey("VibrationStatus");
        if (c.stored)
            Vaultkeep::SetString("VibrationStatus", c.stored);
        // No frame runs before the checks, so the status has to be applied as the build scope
        // closes.
        VibrationManager* gate = MakeGate(c.lineBefore);
        EXPECT_EQ(gate->isOff, c.off) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(gate->line->activeSelf(), c.lineAfter) << (c.stored ? c.stored : "absent");
    }
}

}  // namespace
}  // namespace game
