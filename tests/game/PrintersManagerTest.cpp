/*
 * Exercises the row of printers: how many slots are on, how adding and merging change their
 * denominations, and which camera goes with the count. Stored state lives under "Printers" for the
 * count and "P0Value", "P1Value" and so on for the denominations. The row takes these over as it
 * is built, so a test writes them first and builds the row afterwards. Reload then drops the
 * loaded bank, so that later reads show what was really saved.
 */
#include "EconomyFixture.h"

namespace game {
namespace {

using testing::Economy;
using testing::EconomyTest;
using vaultkeep::Vaultkeep;

class PrintersManagerTest : public EconomyTest {
  protected:
    // A row whose first values.size() slots are active with those denominations.
    PrintersManager* RowWith(const std::vector<int>& values, int slots) {
        // The count comes from the list alone; when slots is larger, the remaining printers stay
        // switched off.
        Vaultkeep::SetInt("Printers", static_cast<int>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            Vaultkeep::SetInt("P" + std::to_string(i) + "Value", values[i]);
        return Row(slots);
    }
    // The economy's row of `slots` printers, kept in `printers`.
    PrintersManager* Row(int slots) {
        const Economy economy = MakeEconomy(0, slots);
        // The Economy is local to this call, so the pointers are copied out; a second call
        // replaces them with those of the new row.
        printers = economy.printers;
        return economy.row;
    }
    std::vector<PrinterManager*> printers;
};

TEST_F(PrintersManagerTest, AFirstRunStartsWithOnePrinterAndTheFirstView) {
    PrintersManager* row = Row(5);
    EXPECT_EQ(row->printersCount, 1);
    EXPECT_EQ(Values(*row), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(ActiveCamera(*row), 0);
    EXPECT_TRUE(printers[0]->IsWorking());
    // Falling back to one printer is not itself written to the store.
    EXPECT_FALSE(Vaultkeep::HasKey("Printers"));
}

TEST_F(PrintersManagerTest, TheStoredCountIsClampedToTheRow) {
    // A stored count below 1 is raised to 1, and one beyond the row is cut to its length, as 99 is
    // to 30.
    const struct {
        int stored, slots, expected;
    } cases[] = {{0, 5, 1}, {-4, 5, 1}, {3, 5, 3}, {99, 30, 30}};
    for (const auto& c : cases) {
        Vaultkeep::SetInt("Printers", c.stored);
        PrintersManager* row = Row(c.slots);
        EXPECT_EQ(row->printersCount, c.expected) << "stored " << c.stored;
        EXPECT_EQ(row->CountActivePrinters(), c.expected);
        // The same world serves every case, so the old row is destroyed and a frame run before the
        // next one reuses its object names.
        for (auto* o : world.Objects())
            engine::GameObject::Destroy(o);
        Frames(1);
    }
}

TEST_F(PrintersManagerTest, AddingActivatesTheNextSlotAndStartsItsPrinter) {
    PrintersManager* row = Row(6);
    for (int i = 0; i < 5; ++i)
        row->AddPrinter();
    EXPECT_EQ(row->printersCount, 6);
    EXPECT_EQ(Values(*row), (std::vector<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(printers[5]->IsWorking());
    EXPECT_EQ(ActiveCamera(*row), 5);
    Reload();
    EXPECT_EQ(Vaultkeep::GetInt("Printers"), 6);

    // With the key gone, a save made by the refused call would bring it back and be noticed.
    Vaultkeep::DeleteKey("Printers");
    EXPECT_FALSE(row->CheckPrinterCount());
    row->AddPrinter();  // every slot is in use: nothing changes, nothing is saved
    EXPECT_EQ(row->printersCount, 6);
    EXPECT_FALSE(Vaultkeep::HasKey("Printers"));
}

TEST_F(PrintersManagerTest, AtMostFiftyPrintersEvenWithMoreSlots) {
    // The first call reaches 50; the second is refused although two of the 52 slots are still
    // free.
    Vaultkeep::SetInt("Printers", 49);
    PrintersManager* row = Row(52);
    EXPECT_TRUE(row->CheckPrinterCount());
    row->AddPrinter();
    row->AddPrinter();
    EXPECT_EQ(row->printersCount, 50);
    EXPECT_EQ(row->CountActivePrinters(), 50);
}

TEST_F(PrintersManagerTest, MergeTable) {
    // Slots below 10 are pooled and refilled from the left up to 10 each, and those left with
    // nothing are closed. {10, 6, 6} pools 12, giving 10 and 2 after the full slot. {9, 2} pools
    // 11 and becomes 10 and 1, a merge that closes no slot.
    const struct {
        std::vector<int> before;
        bool canMerge;
        std::vector<int> after;  // 0: slot closed
        int count;
    } cases[] = {
        {{1, 1}, true, {2, 0}, 1},
        {{9, 2}, true, {10, 1}, 2},
        {{5, 3, 1}, true, {9, 0, 0}, 1},
        {{10, 6, 6}, true, {10, 10, 2}, 3},
        {{10, 10, 4}, false, {10, 10, 4}, 3},
        {{10, 10}, false, {10, 10}, 2},
        {{3}, false, {3}, 1},
        {{4, 4, 4, 4, 4}, true, {10, 10, 0, 0, 0}, 2},
        // Full slots between the short ones stay; one short slot among full ones is no merge.
        {{3, 10, 3}, true, {6, 10, 0}, 2},
        {{10, 3, 10}, false, {10, 3, 10}, 3},
    };
    for (const auto& c : cases) {
        std::vector<int> values = c.before;
        PrintersManager* row = RowWith(values, static_cast<int>(values.size()) + 1);
        EXPECT_EQ(row->CanMerge(), c.canMerge) << ::testing::PrintToString(c.before);
        // Called even where CanMerge is false; such a row must come out unchanged.
        row->MergePrinter();
        std::vector<int> expected = c.after;
        expected.push_back(0);
        EXPECT_EQ(Values(*row), expected) << ::testing::PrintToString(c.before);
        EXPECT_EQ(row->printersCount, c.count);
        // Holds for the counts of 1 to 3 used here, where each count has a camera of its own.
        EXPECT_EQ(ActiveCamera(*row), c.count - 1);
        Reload();
        EXPECT_EQ(Vaultkeep::GetInt("Printers"), c.count);
        for (auto* o : world.Objects())
            engine::GameObject::Destroy(o);
        Frames(1);
        // Otherwise denominations saved by this case would be picked up by the next row under the
        // same keys.
        Vaultkeep::DeleteAll();
    }
}

TEST_F(PrintersManagerTest, AClosedSlotIsResetToOneAndStopsPrinting) {
    PrintersManager* row = RowWith({1, 1}, 3);
    row->MergePrinter();
    EXPECT_FALSE(printers[1]->IsWorking());
    EXPECT_EQ(printers[1]->value, 1);
    Reload();
    // The reset is saved too, so the closed slot also starts from 1 in a later run.
    EXPECT_EQ(Vaultkeep::GetInt("P1Value"), 1);
    EXPECT_EQ(Vaultkeep::GetInt("P0Value"), 2);
    // Adding again reopens the closed slot with denomination 1 and prints again.
    row->AddPrinter();
    EXPECT_EQ(Values(*row), (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(printers[1]->IsWorking());
}

TEST_F(PrintersManagerTest, WithNoActiveSlotTheFirstIsSwitchedBackOn) {
    PrintersManager* row = RowWith({3, 2}, 2);
    // The slots are switched off behind the row's back, so its count still says 2 until the call
    // below sets it right. The first slot comes back with its 3, not reset to 1.
    row->printers[0]->SetActive(false);
    row->printers[1]->SetActive(false);
    row->EnsureAtLeastOneActivePrinter();
    EXPECT_EQ(row->printersCount, 1);
    EXPECT_EQ(Values(*row), (std::vector<int>{3, 0}));
    EXPECT_TRUE(printers[0]->IsWorking());
}

TEST_F(PrintersManagerTest, MissingSlotsAreSkipped) {
    PrintersManager* row = Row(3);
    row->printers[1] = nullptr;
    EXPECT_FALSE(row->IsActive(1));
    EXPECT_EQ(row->GetVal(1), 0);
    EXPECT_EQ(row->GetVal(-1), 0);
    EXPECT_EQ(row->GetVal(7), 0);
    // Writing to or closing a missing slot does nothing.
    row->SetVal(1, 5);
    row->ClosePrinter(1);
    row->AddPrinter();  // slot 1 is missing: the count still moves on
    // printersCount follows the slot positions, while CountActivePrinters looks at the objects
    // that are really on, so the two differ here.
    EXPECT_EQ(row->printersCount, 2);
    EXPECT_EQ(row->CountActivePrinters(), 1);
}

TEST_F(PrintersManagerTest, CameraTable) {
    // Small counts have a camera each; from 6 on, groups of five share one, as 11 to 15 share
    // camera 6. Counts past 50 stay on the last camera, 13, and counts of 0 or less give -1, for
    // none.
    const struct {
        int count, camera;
    } cases[] = {{0, -1},  {-3, -1}, {1, 0},   {2, 1},   {5, 4},  {6, 5},   {10, 5},
                 {11, 6},  {15, 6},  {16, 7},  {25, 8},  {30, 9}, {31, 10}, {40, 11},
                 {41, 12}, {45, 12}, {46, 13}, {50, 13}, {80, 13}};
    for (const auto& c : cases)
        EXPECT_EQ(PrintersManager::CameraIndexFor(c.count), c.camera) << "count " << c.count;

    PrintersManager* row = Row(1);
    // The count is set by hand on a row with one slot, which shows that the camera depends on the
    // count alone.
    row->printersCount = 11;
    row->UpdateCamerasByCount();
    EXPECT_EQ(ActiveCamera(*row), 6);
    row->printersCount = 0;
    row->UpdateCamerasByCount();
    EXPECT_EQ(ActiveCamera(*row), -1);
}

}  // namespace
}  // namespace game
