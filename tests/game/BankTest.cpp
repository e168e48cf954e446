/*
 * Checks how the bank's balance and income factor change, get stored and reach the screen, and how
 * taps on the play field turn into money. The bank tests call it directly and use Reload to see
 * what was really saved. The tap tests go the whole way instead, from queued pointer events
 * through the camera ray and the ground point to the bank, the effect and the tapped event. Stored
 * values must be set before the bank is made, because it takes them over at that point.
 */
#include "EconomyFixture.h"

#include "engine/Input.h"
#include "game/buttons/TapMoney.h"
#include "game/buttons/Upgrades.h"

namespace game {
namespace {

using testing::Economy;
using testing::EconomyTest;
using vaultkeep::Vaultkeep;

class BankTest : public EconomyTest {};

// 100 + 3 + 1 = 104. Reading the store after Reload shows that the changes were saved without a
// separate call to save.
TEST_F(BankTest, NotesTapsAndRewardsAddToTheBalanceAndAreSavedAtOnce) {
    Bank* bank = MakeBank(100);
    bank->AddMoney(3);
    bank->AddMoneyTap();
    EXPECT_FLOAT_EQ(bank->money, 104);
    EXPECT_EQ(bank->moneyText->text, "104");
    Reload();
    EXPECT_FLOAT_EQ(Vaultkeep::GetFloat("Money"), 104);
}

TEST_F(BankTest, FirstRunWritesTheStartingBalanceBeforeTheFirstFrame) {
    Bank* bank = MakeBank(0);
    EXPECT_EQ(bank->moneyText->text, "0");
    Reload();
    // A stored 0 and a missing key would look alike with a default of 0, hence HasKey here and the
    // default of -1 below.
    EXPECT_TRUE(Vaultkeep::HasKey("Money"));
    EXPECT_FLOAT_EQ(Vaultkeep::GetFloat("Money", -1), 0);
}

TEST_F(BankTest, ALaterRunResumesTheStoredBalanceAndIncome) {
    Vaultkeep::SetFloat("Money", 1500);
    Vaultkeep::SetFloat("IncomeValue", 2.5f);
    Vaultkeep::Save();
    // The 25 is only the starting balance of a first run; the stored 1500 wins over it.
    Bank* bank = MakeBank(25);
    EXPECT_FLOAT_EQ(bank->money, 1500);
    EXPECT_EQ(bank->moneyText->text, "1.5K");
    EXPECT_FLOAT_EQ(bank->income, 2.5f);
}

// A note takes both factors, 3 * 2.5 * 2 = 15. A tap takes only the doubling and adds 2, and a
// reward takes neither, so 7500 arrives unchanged.
TEST_F(BankTest, IncomeAndTheBoostApplyToNotesOnly) {
    Bank* bank = MakeBank(0);
    bank->income = 2.5f;
    bank->isDouble = true;
    bank->AddMoney(3);
    EXPECT_FLOAT_EQ(bank->money, 15);
    bank->AddMoneyTap();
    EXPECT_FLOAT_EQ(bank->money, 17);
    bank->AddMoneyRW(7500);
    EXPECT_FLOAT_EQ(bank->money, 7517);
    bank->isDouble = false;
    bank->AddMoneyTap();
    EXPECT_FLOAT_EQ(bank->money, 7518);
}

TEST_F(BankTest, PayTakesWithoutCheckingAndTheTextFollows) {
    Bank* bank = MakeBank(10);
    // The check includes equality: a price of exactly the balance can be paid. Pay does not repeat
    // it, so callers have to ask first, or the balance goes below zero as it does here.
    EXPECT_TRUE(bank->CheckMoney(10));
    EXPECT_FALSE(bank->CheckMoney(10.5f));
    bank->Pay(12);
    EXPECT_FLOAT_EQ(bank->money, -2);
    EXPECT_EQ(bank->moneyText->text, "-2");
}

TEST_F(BankTest, TheBalanceIsAThirtyTwoBitFloat) {
    // 16777216 is 2^24, above which neighbouring floats are 2 apart. Adding 1 rounds back to the
    // same value, so taps no longer count at this size.
    Bank* bank = MakeBank(16777216);
    bank->AddMoneyTap();
    EXPECT_EQ(bank->money, 16777216.0f);
    EXPECT_EQ(bank->moneyText->text, "16.777M");
}

TEST_F(BankTest, IncomeStepsAtTheirBounds) {
    const struct {
        float from, to;
    } cases[] = {
        {1, 2},      {2, 2.5f},   {4.5f, 5},    {5, 5.2f},    {9.8f, 10},
        {10, 10.1f}, {19.9f, 20}, {20, 20.05f}, {49.95f, 50}, {50, 50.01f},
    };
    Bank* bank = MakeBank(0);
    for (const auto& c : cases) {
        bank->income = c.from;
        bank->UpgradeIncome();
        EXPECT_NEAR(bank->income, c.to, 1e-5) << "from " << c.from;
    }
    Reload();
    // The value of the last upgrade, from 50 to 50.01, which shows that upgrades are saved as they
    // happen.
    EXPECT_NEAR(Vaultkeep::GetFloat("IncomeValue"), 50.01f, 1e-5);
}

TEST_F(BankTest, TheIncomeFactorRunsInDecimalStepsFromTheDefault) {
    Bank* bank = MakeBank(0);
    std::vector<std::string> shown;
    // One step of 1, six of 0.5 up to 5, then nine of 0.2 reach 6.8.
    for (int i = 0; i < 16; ++i) {
        bank->UpgradeIncome();
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", bank->income);
        shown.push_back(text);
    }
    const std::vector<std::string> expected{"2.00", "2.50", "3.00", "3.50", "4.00", "4.50",
                                            "5.00", "5.20", "5.40", "5.60", "5.80", "6.00",
                                            "6.20", "6.40", "6.60", "6.80"};
    EXPECT_EQ(shown, expected);
    // Sixteen more steps of 0.2 land exactly on 10, where the step becomes 0.1.
    for (int i = 0; i < 16; ++i)
        bank->UpgradeIncome();
    // Rounding errors must not pile up here: a factor left just under 10 would take another 0.2
    // instead of 0.1.
    EXPECT_FLOAT_EQ(bank->income, 10);
    bank->UpgradeIncome();
    EXPECT_FLOAT_EQ(bank->income, 10.1f);
}

TEST_F(BankTest, EveryChangeOfMoneyRefreshesTheButtons) {
    const Economy economy = MakeEconomy(0);
    engine::Button* button = economy.income->button;
    // Switched off by hand, so only a refresh can turn it on again. Five taps make 5, the first
    // price of the income upgrade, and no frame runs in between, so the refresh comes from the
    // money change itself.
    button->interactable = false;
    for (int i = 0; i < 5; ++i)
        economy.bank->AddMoneyTap();
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(economy.income->infoText->text, "1.00");
}

// ---- taps on the play field

class TapMoneyTest : public EconomyTest {
  protected:
    TapMoneyTest() {
        engine::World::BuildScope scope(world);
        const Economy economy = MakeEconomy(0);
        bank = economy.bank;
        tap = economy.tap;
        effect = economy.clickEffect;
        auto* camera = world.CreateObject("Camera");
        // Six units up and tilted 35 degrees down, so a ray through the middle of the screen meets
        // the ground at height 0.
        camera->transform()->localPosition = {0, 6, -8};
        camera->transform()->localRotation = engine::Quaternion::Euler(35, 0, 0);
        cam = camera->AddComponent<engine::Camera>();
        tap->cam = cam;
        world.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
        // A strip along the bottom edge. The point (540, 100) lies on it, while the field taps at
        // heights 960 and 1200 clear it.
        auto* panel = world.CreateObject("panel");
        auto* rect = panel->AddComponent<engine::RectTransform>();
        rect->anchor = {0.5f, 0};
        rect->anchoredPosition = {0, 100};
        rect->sizeDelta = {1080, 200};
        panel->AddComponent<engine::Image>();
    }

    // Press and release are queued together, and two frames follow so that both are handled before
    // the test looks.
    void TapAt(engine::Vector2 point) {
        world.input().QueuePointerDown(point);
        world.input().QueuePointerUp(point);
        Frames(2);
    }

    Bank* bank;
    engine::Camera* cam;
    engine::ParticleSystem* effect;
    TapMoney* tap;
};

TEST_F(TapMoneyTest, ATapOnTheFieldEarnsOneAndPlaysTheEffectWhereItHitTheGround) {
    Frames(1);
    std::vector<Tapped> taps;
    // Declared after taps, which its callback refers to, so it is destroyed first.
    const auto listening =
        bank->gameEvents->tapped.Subscribe([&](const Tapped& e) { taps.push_back(e); });
    TapAt({540, 960});
    EXPECT_FLOAT_EQ(bank->money, 1);
    EXPECT_EQ(effect->playCount, 1);
    EXPECT_NEAR(effect->transform()->position().y, 0, 1e-4);
    // Projecting the effect's position back to the screen must give the tapped pixel, which proves
    // that the ray hit the right ground point.
    const auto back = cam->WorldToScreenPoint(effect->transform()->position());
    EXPECT_NEAR(back.x, 540, 0.5);
    EXPECT_NEAR(back.y, 960, 0.5);
    bank->isDouble = true;
    TapAt({300, 1200});
    EXPECT_FLOAT_EQ(bank->money, 3);
    // Each tap is announced with what it paid, where it hit the ground.
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].amount, 1);
    EXPECT_EQ(taps[1].amount, 2);
    // The effect is moved with each tap, so only the last tap can be compared with it.
    EXPECT_NEAR(taps[1].at.x, effect->transform()->position().x, 1e-4);
    EXPECT_NEAR(taps[1].at.z, effect->transform()->position().z, 1e-4);
}

TEST_F(TapMoneyTest, TapsThatMustNotPayAddNothing) {
    Frames(1);
    int announced = 0;
    const auto listening = bank->gameEvents->tapped.Subscribe([&](const Tapped&) { ++announced; });
    tap->isClicked = true;
    TapAt({540, 960});
    // Released again, so that the panel is the only thing that can stop the next tap.
    tap->isClicked = false;
    TapAt({540, 100});  // on the panel
    // The camera is turned last because the cases above need a view in which a tap would hit the
    // ground.
    cam->transform()->localRotation = engine::Quaternion::identity();
    TapAt({540, 960});  // parallel to the ground
    cam->transform()->localRotation = engine::Quaternion::Euler(-20, 0, 0);
    TapAt({540, 960});  // looking up: the ground lies behind
    EXPECT_FLOAT_EQ(bank->money, 0);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(effect->playCount, 0);
}

TEST_F(TapMoneyTest, AHeldPointerPaysOnlyOnTheFrameItWentDown) {
    Frames(1);
    world.input().QueuePointerDown({540, 960});
    // Ten frames with the pointer down still pay 1, so holding cannot be used to earn.
    Frames(10);
    world.input().QueuePointerUp({540, 960});
    Frames(1);
    EXPECT_FLOAT_EQ(bank->money, 1);
}

}  // namespace
}  // namespace game
