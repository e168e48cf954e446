/*
 * Runs a printer in a simulated world and checks when its notes pay, what the stamp and the
 * colours show, and how the interval and the denomination change, are stored and are read back.
 * Each test makes a bank first, since the printer is handed it, and then steps frames or seconds.
 * Payment times are found by watching the balance. Values a printer should start with have to be
 * stored before it is made, because it reads them on creation.
 */
#include "EconomyFixture.h"

#include <cmath>

namespace game {
namespace {

using testing::EconomyTest;
using testing::FRAME;
using vaultkeep::Vaultkeep;

class PrinterTest : public EconomyTest {
  protected:
    // Runs frames until the balance changes; the scaled time of that frame, or -1.
    double TimeOfNextPayment(Bank* bank, double limit = 30) {
        // Exact float comparison is enough here: a balance that nobody pays into keeps the same
        // bits.
        const float before = bank->money;
        // The limit is a point on the world's clock and not a duration. Once world time has passed
        // it, the call runs no frame and returns -1.
        while (world.time().time < limit) {
            Frames(1);
            if (bank->money != before)
                return world.time().time;
        }
        return -1;
    }
    int NotesInFlight() {
        int n = 0;
        for (auto* o : world.Objects())
            if (o->name() == "note")
                ++n;
        return n;
    }
};

TEST_F(PrinterTest, AFirstRunPrinterPaysAtTheStampAndThenEveryInterval) {
    Bank* bank = MakeBank(0);
    PrinterManager* printer = MakePrinter("A", bank, 2.4f);
    EXPECT_EQ(printer->txt->text, "$1");
    EXPECT_EQ(NotesInFlight(), 1);  // the first note is printed at once

    // 4.5/7 of the interval, give or take the frames each of the five steps rounds up to.
    const double first = TimeOfNextPayment(bank);
    // 2.4 * 4.5 / 7 is about 1.54 s. The time is compared directly, without a start time, because
    // the printer begins with the test's clock.
    EXPECT_NEAR(first, 2.4 * 4.5 / 7, 6 * FRAME);
    EXPECT_FLOAT_EQ(bank->money, 1);
    const double second = TimeOfNextPayment(bank);
    // Both notes take equally long to reach the stamp, so the difference leaves just the interval
    // between two prints.
    EXPECT_NEAR(second - first, 2.4, 2 * FRAME);
    const double third = TimeOfNextPayment(bank);
    EXPECT_NEAR(third - second, 2.4, 2 * FRAME);
    EXPECT_FLOAT_EQ(bank->money, 3);
    // Keys are the printer's name plus a suffix. Printing must write neither of them; they belong
    // to upgrades and denomination changes.
    EXPECT_FALSE(Vaultkeep::HasKey("ATimer"));
    EXPECT_FALSE(Vaultkeep::HasKey("AValue"));
}

TEST_F(PrinterTest, TheStampShowsTheFaceOfTheDenominationAndTheNoteIsGoneAtTheEnd) {
    Bank* bank = MakeBank(0);
    Vaultkeep::SetInt("AValue", 7);
    PrinterManager* printer = MakePrinter("A", bank, 1.4f);
    engine::GameObject* note = nullptr;
    for (auto* o : world.Objects())
        if (o->name() == "note")
            note = o;
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->transform()->parent(), printer->positions[1]);
    TimeOfNextPayment(bank);
    EXPECT_FLOAT_EQ(bank->money, 7);
    int shown = -1;
    // The face's child index equals the denomination, so 7 shows child 7. The check inside the
    // loop fails if a second face is active as well.
    for (int k = 0; k < note->transform()->childCount(); ++k)
        if (note->transform()->GetChild(k)->gameObject()->activeSelf()) {
            EXPECT_EQ(shown, -1);
            shown = k;
        }
    EXPECT_EQ(shown, 7);
    // The press is at its lowest in the very frame that pays. It rises by 1.5 within the next 0.15
    // s, so this has to be read before more time runs.
    EXPECT_NEAR(printer->press->transform()->localPosition.y, -0.225f, 1e-4);
    Seconds(0.15);
    EXPECT_NEAR(printer->press->transform()->localPosition.y, 1.275f, 1e-4);
}

// The step depends on the interval before the upgrade: above 3 it is 1.5, from 3 it is 1, from 2
// it is 0.1, from 1.5 it is 0.05 and from 1 it is 0.01. A bound itself takes the smaller step, as
// 3 -> 2 shows. From 0.505 a full step would give 0.495, so the result is held at 0.5.
TEST_F(PrinterTest, SpeedStepsAtTheirBounds) {
    const struct {
        float from, to;
    } cases[] = {
        {4, 2.5f},  {3, 2},     {2.5f, 1.5f},  {2, 1.9f},      {1.5f, 1.45f},
        {1.05f, 1}, {1, 0.99f}, {0.51f, 0.5f}, {0.505f, 0.5f}, {0.5f, 0.5f},
    };
    Bank* bank = MakeBank(0);
    PrinterManager* printer = MakePrinter("A", bank);
    for (const auto& c : cases) {
        printer->timer = c.from;
        printer->UpgradeTime();
        EXPECT_NEAR(printer->timer, c.to, 1e-6) << "from " << c.from;
        // The belt speed has to be set again with every upgrade, or belt and notes would drift
        // apart: an interval of 2.5 gives -7.5.
        EXPECT_FLOAT_EQ(printer->conveyorBelt->speed, -3 * printer->timer);
    }
    EXPECT_FALSE(printer->CheckSpeed());
    Reload();
    EXPECT_FLOAT_EQ(Vaultkeep::GetFloat("ATimer"), 0.5f);
}

TEST_F(PrinterTest, TheIntervalWalksDownInDecimalStepsToItsFloor) {
    Bank* bank = MakeBank(0);
    PrinterManager* printer = MakePrinter("A", bank, 4);
    std::vector<float> path;
    // The cap ends the loop if the floor is never reported; the size check then fails instead of
    // the test hanging.
    while (printer->CheckSpeed() && path.size() < 100) {
        printer->UpgradeTime();
        path.push_back(printer->timer);
    }
    // 4 -> 2.5 -> 1.5, ten steps of 0.05 to 1.0, fifty of 0.01 to 0.5
    ASSERT_EQ(path.size(), 2u + 10u + 50u);
    // Indices 2 to 11 are the ten steps of 0.05, and index 12 is the first of 0.01. Rounding drift
    // near a bound would show up here or in the number of steps.
    EXPECT_FLOAT_EQ(path[1], 1.5f);
    EXPECT_NEAR(path[11], 1.0f, 1e-6);
    EXPECT_NEAR(path[12], 0.99f, 1e-6);
    EXPECT_FLOAT_EQ(path.back(), 0.5f);
}

TEST_F(PrinterTest, DenominationChangesShowSaveAndRecolour) {
    Bank* bank = MakeBank(0);
    PrinterManager* printer = MakePrinter("A", bank);
    printer->ChangeValue(7);
    printer->ChangeValue(3);
    EXPECT_EQ(printer->txt->text, "$3");
    // Materials are counted from zero and denominations from one, so 3 uses entry 2.
    EXPECT_EQ(printer->hole->material(), printer->holeMat[2]);
    EXPECT_EQ(printer->tray1->material(), printer->trayMat[2]);
    // One entry of each material list is swapped in place; the list must not grow, which the size
    // check on the second tray confirms.
    EXPECT_EQ(printer->conveyor->materials[3], printer->holeMat[2]);
    EXPECT_EQ(printer->tray2->materials[1], printer->trayMat[2]);
    EXPECT_EQ(printer->tray2->materials.size(), 2u);
    Reload();
    EXPECT_EQ(Vaultkeep::GetInt("AValue"), 3);

    printer->ChangeValue(9);
    printer->UpgradePrice();
    EXPECT_EQ(printer->txt->text, "$10");
    // With the key removed, any write by the next call would bring it back and be noticed.
    Vaultkeep::DeleteKey("AValue");
    printer->UpgradePrice();  // at 10 nothing changes and nothing is written
    EXPECT_EQ(printer->value, 10);
    EXPECT_FALSE(Vaultkeep::HasKey("AValue"));
}

TEST_F(PrinterTest, StoredStateIsReadWhenThePrinterIsCreated) {
    Vaultkeep::SetFloat("ATimer", 1.45f);
    Vaultkeep::SetInt("AValue", 4);
    Vaultkeep::SetFloat("BTimer", -2);  // damaged: the scene's interval stays
    Vaultkeep::SetInt("BValue", 99);
    Bank* bank = MakeBank(0);
    PrinterManager* a = MakePrinter("A", bank, 4);
    PrinterManager* b = MakePrinter("B", bank, 4);
    EXPECT_FLOAT_EQ(a->timer, 1.45f);
    EXPECT_EQ(a->txt->text, "$4");
    // The stored interval must reach the belt too, not just the timer: -3 * 1.45 is -4.35.
    EXPECT_FLOAT_EQ(a->conveyorBelt->speed, -4.35f);
    EXPECT_EQ(a->hole->material(), a->holeMat[3]);
    EXPECT_FLOAT_EQ(b->timer, 4);
    // The stored 99 is held at the highest denomination, while the bad interval is dropped
    // altogether.
    EXPECT_EQ(b->value, 10);
}

TEST_F(PrinterTest, TheBeltScrollsOneTextureLengthEveryThreeIntervals) {
    Bank* bank = MakeBank(0);
    PrinterManager* printer = MakePrinter("A", bank, 2);
    Frames(1);  // the belt takes its material when it starts
    const auto* mat = printer->conveyor->materials[1].get();
    // Belt and conveyor must share one material instance; scrolling a copy would leave the visible
    // belt still.
    ASSERT_EQ(printer->conveyorBelt->mat.get(), mat);
    Seconds(6);
    EXPECT_NEAR(mat->GetTextureOffset("_MainTex").y, -1.0, 0.01);
    EXPECT_EQ(mat->GetTextureOffset("_MainTex").x, 0);
}

TEST_F(PrinterTest, ASpeedUpgradeMidPathShortensOnlyTheLaterSteps) {
    Bank* bank = MakeBank(0);
    PrinterManager* printer = MakePrinter("A", bank, 7);  // T = 1 s
    Seconds(1.5);                                         // in the second step
    printer->UpgradeTime();                               // 7 -> 5.5: later steps take 5.5/7 s
    const double paid = TimeOfNextPayment(bank);
    // Steps 1 and 2 at 1 s; steps 3, 4 and half of 5 at 5.5/7 s, each rounded up to frames.
    EXPECT_NEAR(paid, 2 + 2.5 * 5.5 / 7, 6 * FRAME);
    // The loop had already started waiting 7 s: the next note still comes at 7 s.
    Seconds(7 - paid - 0.1);
    // The clock is at 6.9 s. The first note has finished its path and the second is due only at 7
    // s.
    EXPECT_EQ(NotesInFlight(), 0);
    Seconds(0.2);
    EXPECT_EQ(NotesInFlight(), 1);
}

TEST_F(PrinterTest, SwitchingTheSlotOffStopsPrintingButTheNoteInFlightStillPays) {
    Bank* bank = MakeBank(0);
    PrinterManager* printer = MakePrinter("A", bank, 1.4f);
    Seconds(0.3);
    // At 0.3 s the note has not paid yet, as its payment falls at 1.4 * 4.5 / 7 = 0.9 s. The 5 s
    // that follow cover more than three intervals, so a loop still running would pay again.
    printer->gameObject()->SetActive(false);
    EXPECT_FALSE(printer->IsWorking());
    Seconds(5);
    EXPECT_FLOAT_EQ(bank->money, 1);
    EXPECT_EQ(NotesInFlight(), 0);  // destroyed at the end of its path
    printer->gameObject()->SetActive(true);
    printer->StartWorking();
    printer->StartWorking();  // one loop only
    // About 1 s covers a single payment. A second loop would print its own note and take the
    // balance to 3 already here.
    Seconds(1.4 * 4.5 / 7 + 0.1);
    EXPECT_FLOAT_EQ(bank->money, 2);
    Seconds(1.4);
    EXPECT_FLOAT_EQ(bank->money, 3);
}

}  // namespace
}  // namespace game
