/*
 * Runs the five upgrade buttons against a real bank and row of printers, from click to payment,
 * effect, new price, texts and stored keys. A purchase changes money and row, and the refresh that
 * follows decides for the other buttons too whether they can be used. The price tests stand apart:
 * they read the shipped step tables without a scene. Where a test needs a saved state, it writes
 * the keys first, then calls Build and Start, since prices and max states are settled when the
 * scene starts.
 */
#include "EconomyFixture.h"

#include "game/buttons/TapMoney.h"
#include "game/buttons/UpgradeKinds.h"
#include "game/buttons/Upgrades.h"
#include "game/haptics/VibrationManager.h"

namespace game {
namespace {

using testing::Economy;
using testing::EconomyTest;
using vaultkeep::Vaultkeep;

// The game scene's economy without its looks: bank, a row of slots, the five buttons with
// their texts and markers, the haptic gate and the tap check.
class ButtonsTest : public EconomyTest, protected Economy {
  protected:
    // Overwrites the whole Economy base, so tests can name bank, row or add directly. Pointers
    // from an earlier Build are replaced. The defaults are five slots and an interval of 4 for
    // each printer.
    void Build(float money, int slots = 5, float interval = 4) {
        static_cast<Economy&>(*this) = MakeEconomy(money, slots, interval);
    }

    // Button starts run in the first frame.
    void Start() { Frames(1); }
};

TEST_F(ButtonsTest, BuyingAPrinterPaysRaisesThePriceAndRefreshes) {
    Build(25);
    Start();
    EXPECT_TRUE(add->button->interactable);
    add->button->Click();
    // 25 - 10 = 15 is left and the price steps from 10 to 20. The merge costs 30, so it stays out
    // of reach too.
    EXPECT_FLOAT_EQ(bank->money, 15);
    EXPECT_EQ(row->printersCount, 2);
    EXPECT_FLOAT_EQ(add->price, 20);
    EXPECT_EQ(add->priceText->text, "20");
    // Two printers of 1 can merge: adding waits for the merge, which is not affordable.
    EXPECT_EQ(add->infoText->text, "2");
    EXPECT_FALSE(add->button->interactable);
    EXPECT_FALSE(merge->button->interactable);
    Reload();
    EXPECT_FLOAT_EQ(Vaultkeep::GetFloat("AddPrinterPrice"), 20);
}

// A purchase pays, stores its upgrade and its new price: a kill between two of those
// flushes would keep the money paid and lose what it bought.
TEST_F(ButtonsTest, EveryPurchaseReachesTheDeviceInOneFlush) {
    Build(1000);
    Start();
    for (UpgradeButton* button : std::vector<UpgradeButton*>{add, speed, bill, income}) {
        // Read anew for each button, so the flush of one purchase cannot hide a second one of the
        // next. The 1000 covers all four prices, 10 + 15 + 50 + 5.
        const int before = prefs.Backend().commits;
        button->button->Click();
        EXPECT_EQ(prefs.Backend().commits, before + 1) << button->PriceKey();
    }
    // A save outside a purchase still flushes at once.
    const int before = prefs.Backend().commits;
    bank->AddMoney(1);
    EXPECT_EQ(prefs.Backend().commits, before + 1);
}

TEST_F(ButtonsTest, AFirstRunShowsTheDefaultPricesAndWritesNoPriceKey) {
    Build(0);
    Start();
    EXPECT_EQ(add->priceText->text, "10");
    EXPECT_EQ(merge->priceText->text, "30");
    EXPECT_EQ(speed->priceText->text, "15");
    EXPECT_EQ(bill->priceText->text, "50");
    EXPECT_EQ(income->priceText->text, "5");
    EXPECT_EQ(add->infoText->text, "1");
    EXPECT_EQ(speed->infoText->text, "4");
    EXPECT_EQ(bill->infoText->text, "1");
    EXPECT_EQ(income->infoText->text, "1.00");
    for (UpgradeButton* b :
         std::initializer_list<UpgradeButton*>{add, merge, speed, bill, income}) {
        // With no money even the cheapest upgrade, at 5, is out of reach.
        EXPECT_FALSE(b->button->interactable) << b->PriceKey();
        // A price is stored by a purchase, not by showing it, so a game without purchases keeps
        // taking its prices from the defaults.
        EXPECT_FALSE(Vaultkeep::HasKey(b->PriceKey())) << b->PriceKey();
    }
}

TEST_F(ButtonsTest, StoredPricesAreReadWhenTheSceneStarts) {
    Vaultkeep::SetFloat("SpeedPrice", 1250);
    // The two trailing underscores belong to the key. A purchase stores the price under the same
    // name, so a change here and there would lose the prices of existing saves.
    Vaultkeep::SetFloat("IncomePrice__", 105);
    Build(2000);
    Start();
    EXPECT_EQ(speed->priceText->text, "1.25K");
    EXPECT_EQ(income->priceText->text, "105");
    EXPECT_TRUE(speed->button->interactable);
}

// A price and what it becomes after one purchase.
struct StepCase {
    float price, next;
};

// The shipped price steps of the upgrade table.
void ExpectSteps(const UpgradeKind& kind, std::initializer_list<StepCase> cases) {
    // StepBelow gives the amount to add for the band the price lies in, so the next price is the
    // old one plus that step.
    const StepTable& steps = EconomyTuning::Shipped().Upgrade(kind).priceSteps;
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.price + steps.StepBelow(c.price), c.next)
            << kind.pressName << " from " << c.price;
}

// Cases stand on both sides of each bound, and a bound belongs to the band above: 49.5 gains 10,
// but 50 already gains 50. The last case shows that the top step of 5000 goes on without limit.
TEST(PriceStepTest, AddPrinter) {
    ExpectSteps(UpgradeKinds::AddPrinter(), {{10, 20},
                                             {40, 50},
                                             {49.5f, 59.5f},
                                             {50, 100},
                                             {200, 250},
                                             {250, 350},
                                             {700, 800},
                                             {750, 1250},
                                             {2000, 2500},
                                             {2500, 3500},
                                             {9000, 10000},
                                             {10000, 12500},
                                             {22500, 25000},
                                             {25000, 30000},
                                             {1e6f, 1005000}});
}

// The step follows the price before the purchase, even if the sum crosses a bound: 90 gains 30 and
// becomes 120, and only from there is the step 120.
TEST(PriceStepTest, Merge) {
    ExpectSteps(UpgradeKinds::Merge(), {{30, 60},
                                        {90, 120},
                                        {99, 129},
                                        {100, 220},
                                        {240, 360},
                                        {250, 550},
                                        {740, 1040},
                                        {750, 1350},
                                        {2400, 3000},
                                        {2500, 5000},
                                        {9999, 12499},
                                        {10000, 14000},
                                        {19000, 23000},
                                        {20000, 27500}});
}

// Steps of 25, 50, 350, 1000, 2500 and 5000, changing at 100, 500, 2500, 10000 and 20000.
TEST(PriceStepTest, Speed) {
    ExpectSteps(UpgradeKinds::Speed(), {{15, 40},
                                        {90, 115},
                                        {100, 150},
                                        {450, 500},
                                        {500, 850},
                                        {2400, 2750},
                                        {2500, 3500},
                                        {9500, 10500},
                                        {10000, 12500},
                                        {17500, 20000},
                                        {20000, 25000}});
}

// Steps of 75, 400, 1000, 3000 and 7500, changing at 250, 1000, 5000 and 10000. The pair 999 and
// 1000 shows how sharp a bound is: 400 against 1000.
TEST(PriceStepTest, Bill) {
    ExpectSteps(UpgradeKinds::Bill(), {{50, 125},
                                       {200, 275},
                                       {250, 650},
                                       {999, 1399},
                                       {1000, 2000},
                                       {4500, 5500},
                                       {5000, 8000},
                                       {9999, 12999},
                                       {10000, 17500}});
}

// Starting at 5 in steps of 10, a real price passes from 45 to 55 and never equals 50, so the
// cases use those two values around the first change of step.
TEST(PriceStepTest, Income) {
    ExpectSteps(UpgradeKinds::Income(), {{5, 15},
                                         {45, 55},
                                         {55, 105},
                                         {245, 295},
                                         {250, 400},
                                         {700, 850},
                                         {750, 1250},
                                         {2450, 2950},
                                         {2500, 4500},
                                         {9500, 11500},
                                         {10000, 13000}});
}

TEST_F(ButtonsTest, AMergeIsOfferedInsteadOfAnotherPrinter) {
    // Two printers of equal value can merge, and that alone blocks adding: the 1000 would pay for
    // either.
    Vaultkeep::SetInt("Printers", 2);
    Build(1000);
    Start();
    EXPECT_FALSE(add->button->interactable);
    EXPECT_TRUE(merge->button->interactable);
    // Merge has no information text, so a refresh must cope with a null one.
    EXPECT_EQ(merge->infoText, nullptr);
    merge->button->Click();
    EXPECT_EQ(Values(*row), (std::vector<int>{2, 0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(bank->money, 970);
    EXPECT_EQ(merge->priceText->text, "60");
    // The single printer left has no partner, so the offer changes back from merging to adding.
    EXPECT_FALSE(merge->button->interactable);
    EXPECT_TRUE(add->button->interactable);
    EXPECT_EQ(add->infoText->text, "1");
}

TEST_F(ButtonsTest, SpeedShortensActivePrintersDownToTheFloor) {
    Vaultkeep::SetInt("Printers", 2);
    Vaultkeep::SetFloat("P0Timer", 0.5f);
    Vaultkeep::SetFloat("P1Timer", 1.2f);
    Build(1000);
    Start();
    // The mean of the two active printers, (0.5 + 1.2) / 2. The three idle slots do not count.
    EXPECT_EQ(speed->infoText->text, "0.85");
    speed->button->Click();
    // Already at the floor of 0.5, so it stays, while the other printer loses 0.05. The new mean
    // is (0.5 + 1.15) / 2 = 0.825.
    EXPECT_FLOAT_EQ(printers[0]->timer, 0.5f);
    EXPECT_FLOAT_EQ(printers[1]->timer, 1.15f);
    EXPECT_FLOAT_EQ(printers[2]->timer, 4);  // not active
    EXPECT_EQ(speed->infoText->text, "0.825");
    EXPECT_EQ(speed->priceText->text, "40");
}

TEST_F(ButtonsTest, InformationTextsShowTheMeansOfTheActivePrinters) {
    Vaultkeep::SetInt("Printers", 3);
    Vaultkeep::SetInt("P0Value", 4);
    Vaultkeep::SetInt("P1Value", 4);
    Vaultkeep::SetInt("P2Value", 3);
    Vaultkeep::SetFloat("P0Timer", 2.4f);
    Vaultkeep::SetFloat("P1Timer", 1.5f);
    Vaultkeep::SetFloat("P2Timer", 1.95f);
    Build(0);
    Start();
    // (4 + 4 + 3) / 3 = 3.67 is rounded to a whole number, while the interval mean, 5.85 / 3 =
    // 1.95, keeps its decimals.
    EXPECT_EQ(bill->infoText->text, "4");  // 3.67
    EXPECT_EQ(speed->infoText->text, "1.95");
}

TEST_F(ButtonsTest, BillAndIncomePurchases) {
    Build(1000);
    Start();
    bill->button->Click();
    EXPECT_EQ(printers[0]->value, 2);
    EXPECT_EQ(printers[1]->value, 1);  // not active
    EXPECT_EQ(bill->infoText->text, "2");
    EXPECT_EQ(bill->priceText->text, "125");
    income->button->Click();
    income->button->Click();
    // Two purchases take the factor from 1 to 2 and then to 2.5, and the price from 5 over 15 to
    // 25, which is why 5 and 15 are paid below.
    EXPECT_EQ(income->infoText->text, "2.50");
    EXPECT_EQ(income->priceText->text, "25");
    EXPECT_FLOAT_EQ(bank->money, 1000 - 50 - 5 - 15);
    Reload();
    EXPECT_FLOAT_EQ(Vaultkeep::GetFloat("IncomePrice__"), 25);
    EXPECT_FLOAT_EQ(Vaultkeep::GetFloat("BillPrice"), 125);
}

TEST_F(ButtonsTest, AButtonIsDisabledOnceItsUpgradeHasNoEffect) {
    // Value 10 and interval 0.5 are the limits, so the only active printer has nothing left to
    // gain.
    Vaultkeep::SetInt("P0Value", 10);
    Vaultkeep::SetFloat("P0Timer", 0.5f);
    Build(1000);
    Start();
    EXPECT_FALSE(bill->button->interactable);
    EXPECT_FALSE(speed->button->interactable);
    // Being disabled is not yet the max state. A printer added later would start below the limits
    // and make the upgrade useful again.
    EXPECT_FALSE(bill->isMax);  // four slots are still free
    EXPECT_TRUE(income->button->interactable);
}

TEST_F(ButtonsTest, TheLastPrinterPutsTheAddButtonInItsMaxStateForTheScene) {
    Vaultkeep::SetInt("Printers", 2);
    // Values 10 and 1 cannot merge, so adding is open, and the purchase fills the last of the
    // three slots.
    Vaultkeep::SetInt("P0Value", 10);
    Build(5000, 3);
    Start();
    add->button->Click();
    EXPECT_TRUE(add->isMax);
    EXPECT_TRUE(add->full->activeSelf());
    EXPECT_EQ(add->infoText->text, "MAX");
    EXPECT_FALSE(add->button->interactable);
    // The other buttons see the new row at once: 10, 1, 1 can merge.
    EXPECT_TRUE(merge->button->interactable);
    // A merge frees a slot, but the max state lasts until the scene is loaded again.
    merge->button->Click();
    EXPECT_EQ(row->printersCount, 2);
    EXPECT_FALSE(add->button->interactable);
    EXPECT_EQ(add->infoText->text, "MAX");
    // A click on the disabled button must do nothing, although a slot is free and the money would
    // suffice.
    add->button->Click();
    EXPECT_EQ(row->printersCount, 2);
}

// All slots are taken and both printers are at their limits. They are equal, yet merge is at its
// max as well, because a value of 10 cannot be merged any higher.
TEST_F(ButtonsTest, MaxStatesAreComputedWhenTheSceneStarts) {
    Vaultkeep::SetInt("Printers", 2);
    for (int i = 0; i < 2; ++i) {
        Vaultkeep::SetInt("P" + std::to_string(i) + "Value", 10);
        Vaultkeep::SetFloat("P" + std::to_string(i) + "Timer", 0.5f);
    }
    Build(5000, 2);
    Start();
    for (UpgradeButton* b : std::initializer_list<UpgradeButton*>{add, merge, speed, bill}) {
        EXPECT_TRUE(b->isMax) << b->PriceKey();
        EXPECT_TRUE(b->full->activeSelf()) << b->PriceKey();
        EXPECT_FALSE(b->button->interactable) << b->PriceKey();
    }
    EXPECT_EQ(speed->infoText->text, "MAX");
    // Income depends on neither slots nor printers, so a full row leaves it open.
    EXPECT_FALSE(income->isMax);
    EXPECT_TRUE(income->button->interactable);
    bank->AddMoneyTap();  // a refresh leaves max buttons alone
    EXPECT_EQ(bill->infoText->text, "MAX");
}

TEST_F(ButtonsTest, HoldingAButtonBlocksPlayFieldTaps) {
    // With no money the income button is disabled, yet holding it must still block the field, or a
    // press on a button that cannot be used would earn a tap.
    Build(0);
    Start();
    income->button->PointerDown();
    EXPECT_TRUE(tap->isClicked);
    income->button->PointerUp();
    EXPECT_FALSE(tap->isClicked);
}

}  // namespace
}  // namespace game
