/*
 * Plays the game scene's two users of rewarded ads, the double income button and the money window,
 * against one shared ad stack, store and clock. Each test builds the scene, lets simulated time
 * pass or clicks, drives the ad to its reward and close, then checks the bank, the widgets and the
 * stored keys. The two features meet in the window's timing, since a running boost holds an offer
 * back. Values a scene should start from have to be in the store before BuildGame, which also runs
 * the first frame.
 */
#include <algorithm>

#include "sdk/AdsTestSupport.h"

#include "EconomyScene.h"
#include "GameEventsLog.h"
#include "engine/UI.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/ad/IntersetialWindowManager.h"
#include "game/bank/Bank.h"
#include "game/level/LevelManager.h"
#include "sdk/mediation/BrevaltSDKMediationManager.h"

using game::DoubleIncomeButton;
using game::IntersetialWindowManager;
using services::AdDrive;
using services::AdFormat;
using vaultkeep::Vaultkeep;

namespace {

// The game scene's boost button and reward window on top of the SDK's ad stack, with
// rewarded ads that load at once and end only when driven.
class AdRewardsTest : public adstest::AdsTest {
  protected:
    // Plain pointers into the scene built last. After Restart or another scene switch, use the
    // Game that the next BuildGame returns.
    struct Game {
        game::Bank* bank;
        game::LevelManager* levels;
        DoubleIncomeButton* boost;
        engine::Button* button;
        engine::GameObject* badge;
        engine::Text* clock;
        IntersetialWindowManager* window;
        engine::GameObject* panel;
        game::GameEvents* events;
    };

    AdRewardsTest() {
        stack = Loaded();
        engine::World::BuildScope scope(run.world);
        auto* mediation = run.world.CreateObject("Mediation")
                              ->AddComponent<Brevalt::SDK::BrevaltSDKMediationManager>();
        mediation->RewardedManager = stack.rewarded;
        // Kept across scene switches because only this constructor makes it: Restart and the level
        // test build new game scenes that rely on the same mediation object.
        engine::GameObject::DontDestroyOnLoad(mediation->gameObject());
    }

    Game BuildGame() {
        Game g{};
        {
            // The scope ends before the first frame below, so the references between components
            // are all set by the time a frame runs.
            engine::World::BuildScope scope(run.world);
            const auto economy = game::testing::BuildEconomy(run.world);
            g.bank = economy.bank;
            g.events = economy.events;
            g.levels = run.world.CreateObject("LevelManager")->AddComponent<game::LevelManager>();
            g.levels->gameEvents = g.events;
            auto* button = run.world.CreateObject("double_income");
            g.button = button->AddComponent<engine::Button>();
            g.badge = run.world.CreateObject("AdIcon", button->transform());
            g.clock =
                run.world.CreateObject("Timer", button->transform())->AddComponent<engine::Text>();
            // Clock hidden and badge shown is the idle look that ExpectBoost(g, false) checks for.
            g.clock->gameObject()->SetActive(false);
            g.boost = button->AddComponent<DoubleIncomeButton>();
            g.boost->bank = g.bank;
            g.boost->thisButton = g.button;
            g.boost->adIcon = g.badge;
            g.boost->txt = g.clock;
            g.boost->gameEvents = g.events;
            // Captures the component pointer rather than g, which is a local that is returned by
            // value and gone by the time of a click.
            g.button->onClick.AddListener([boost = g.boost] { boost->ButtonAction(); });

            g.window = run.world.CreateObject("Window")->AddComponent<IntersetialWindowManager>();
            g.panel = run.world.CreateObject("RewardWindow");
            // The closed state: scale zero and inactive. Opening grows the panel to 1.1, and
            // closing takes it back to zero before hiding it.
            g.panel->transform()->localScale = {0, 0, 0};
            g.panel->SetActive(false);
            g.window->panel = g.panel;
            g.window->moneyText = run.world.CreateObject("Amount", g.panel->transform())
                                      ->AddComponent<engine::Text>();
            g.window->bank = g.bank;
            g.window->levelManager = g.levels;
            g.window->doubleIncome = g.boost;
            g.window->gameEvents = g.events;
        }
        // This frame already counts against a resumed boost, which is why tests expect a restored
        // time less one FRAME.
        Frames(1);
        return g;
    }

    // The user watches the rewarded ad now shown to its reward and closes it.
    void WatchRewardedAd() {
        // The reward comes before the close, as when an ad is watched to its end. A failed ASSERT
        // here leaves only this helper, so the calling test runs on.
        ASSERT_EQ(Drive(AdFormat::Rewarded, AdDrive::Reward), std::nullopt);
        ASSERT_EQ(Drive(AdFormat::Rewarded, AdDrive::Close), std::nullopt);
        Frames(1);
    }
    // The next launch: the scene goes, the store is read again from its stored image.
    Game Restart() {
        // The old scene is left before the store is dropped, and the store is loaded before the
        // new scene is built, so the new components can know only what was really saved.
        run.SwitchToScene(0);
        Vaultkeep::CleanBank();
        Vaultkeep::ForceLoadPrefs();
        run.SwitchToScene(1);
        return BuildGame();
    }
    // A boost shows in the button, the bank, the widgets and the store, and these must agree. Both
    // keys exist only while it runs, so a finished boost leaves nothing to resume.
    static void ExpectBoost(const Game& g, bool running) {
        EXPECT_EQ(g.boost->isDouble, running);
        EXPECT_EQ(g.bank->isDouble, running);
        EXPECT_EQ(g.clock->gameObject()->activeSelf(), running);
        EXPECT_EQ(g.button->interactable, !running);
        EXPECT_EQ(g.badge->activeSelf(), !running);
        EXPECT_EQ(Vaultkeep::HasKey(DoubleIncomeButton::KeyIsDouble), running);
        EXPECT_EQ(Vaultkeep::HasKey(DoubleIncomeButton::KeyTimer), running);
    }
    // Open means all three at once: the window's own state, a visible panel and a paused level.
    bool WindowShown(const Game& g) const {
        return g.window->IsOpen() && g.panel->activeSelf() && g.levels->isPause;
    }

    adstest::AdStack stack;
};

TEST_F(AdRewardsTest, ARewardedAdBuysThreeMinutesOfDoubleIncome) {
    auto g = BuildGame();
    ExpectBoost(g, false);
    g.button->Click();
    EXPECT_TRUE(g.boost->isClick);
    EXPECT_FALSE(g.boost->isDouble) << "only the reward starts it";
    WatchRewardedAd();
    ExpectBoost(g, true);
    EXPECT_EQ(Vaultkeep::GetInt(DoubleIncomeButton::KeyIsDouble, 0), 1);
    // Still the full 180 although a frame has passed and the clock reads 02:59: the running time
    // is not written to the store every frame.
    EXPECT_EQ(Vaultkeep::GetFloat(DoubleIncomeButton::KeyTimer, 0), 180.0f);
    EXPECT_EQ(g.clock->text, "02:59");
    const float money = g.bank->money;
    g.bank->AddMoneyTap();
    // A tap is worth 1, doubled to 2. After the boost the same tap adds 1, which gives the money +
    // 3 at the end.
    EXPECT_EQ(g.bank->money, money + 2);

    // Real time counts, whatever the game's time scale.
    run.world.time().timeScale = 0;
    // 100 s at time scale 0 plus 78.5 s at scale 1 leave just under 1.5 s of the 180, shown as
    // 00:01. The last 1.5 s then end the boost.
    Seconds(100);
    run.world.time().timeScale = 1;
    Seconds(78.5);
    ExpectBoost(g, true);
    EXPECT_EQ(g.clock->text, "00:01");
    Seconds(1.5);
    ExpectBoost(g, false);
    g.bank->AddMoneyTap();
    EXPECT_EQ(g.bank->money, money + 3);
}

TEST_F(AdRewardsTest, RewardsAndTheBoostAreAnnouncedWithTheirAmounts) {
    auto g = BuildGame();
    game::testing::GameEventsLog log(*g.events);
    // Just past the 25 s after which the window opens, so there is an offer to claim.
    Seconds(25.1);
    g.window->GetAction();
    EXPECT_TRUE(log.Take().empty()) << "nothing is paid before the ad";
    WatchRewardedAd();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"reward money 2500"}));
    g.window->Close();
    EXPECT_TRUE(log.Take().empty()) << "closing pays nothing more";
    Seconds(3);  // the next rewarded ad loads

    g.button->Click();
    WatchRewardedAd();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"reward boost 180", "boost started 180"}));
    Seconds(181);
    const auto lines = log.Take();
    // Only this line is counted, so other events logged during the 181 s do not matter.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "boost ended"), 1);

    // A boost resumed from the save (what a restart runs) is not news.
    g.boost->timeValue = 100;
    g.boost->FromStartDouble();
    EXPECT_TRUE(g.boost->isDouble);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(AdRewardsTest, TheBoostResumesAfterARestartWithAtMostFiveSecondsGivenBack) {
    auto g = BuildGame();
    g.button->Click();
    WatchRewardedAd();
    Seconds(62);
    const float stored = Vaultkeep::GetFloat(DoubleIncomeButton::KeyTimer, 0);
    // After 62 s about 118 s are left. The stored time may lag behind by up to five seconds, so it
    // lies between 118 and 123, and a restart gives that lag back to the player.
    EXPECT_GE(stored, 118.0f);
    EXPECT_LE(stored, 123.0f);

    auto next = Restart();
    ExpectBoost(next, true);
    EXPECT_NEAR(next.boost->timeValue, stored - FRAME, 1e-4);
    next.bank->AddMoneyTap();
    // The balance was 0 before, so 2 is one doubled tap. The bank's flag has to be set again by
    // the resumed boost.
    EXPECT_EQ(next.bank->money, 2) << "the restored bank doubles too";
}

TEST_F(AdRewardsTest, ARunningBoostWithoutItsTimeResumesWithFiveMinutes) {
    // Only the flag is stored, without a time. The fallback is 300 s, and after the first frame
    // the clock has dropped to 04:59.
    Vaultkeep::SetInt(DoubleIncomeButton::KeyIsDouble, 1);
    Vaultkeep::Save();
    auto g = BuildGame();
    EXPECT_TRUE(g.boost->isDouble);
    EXPECT_TRUE(g.bank->isDouble);
    EXPECT_FALSE(g.button->interactable);
    EXPECT_NEAR(g.boost->timeValue, 300 - FRAME, 1e-4);
    EXPECT_EQ(g.clock->text, "04:59");
}

TEST_F(AdRewardsTest, TheClockShowsWholeMinutesAndSeconds) {
    auto g = BuildGame();
    // Fractions are cut, not rounded: 179.99 gives 02:59. Minutes run on past an hour, so 6000 s
    // is 100:00, and a time slightly below zero shows as 00:00.
    const std::pair<float, const char*> cases[] = {
        {180, "03:00"},  {179.99f, "02:59"}, {59.5f, "00:59"},  {0, "00:00"},
        {3599, "59:59"}, {6000, "100:00"},   {-0.01f, "00:00"},
    };
    for (auto [seconds, text] : cases) {
        g.boost->DisplayTime(seconds);
        EXPECT_EQ(g.clock->text, text) << seconds;
    }
}

TEST_F(AdRewardsTest, AClickIsPendingForSixtySecondsOfGameTime) {
    auto g = BuildGame();
    g.button->Click();
    run.world.time().timeScale = 2;
    // At time scale 2 these 29.5 s are 59 s of game time, and one more second makes 61. Unlike the
    // boost's own time, the pending click follows the time scale.
    Seconds(29.5);
    EXPECT_TRUE(g.boost->isClick);
    Seconds(1);
    EXPECT_FALSE(g.boost->isClick);
}

TEST_F(AdRewardsTest, TheWindowOffersTwoThousandFiveHundredPerLevelAfterTwentyFiveSeconds) {
    const std::pair<int, const char*> cases[] = {{1, "$2.5K"}, {3, "$7.5K"}};
    for (auto [level, text] : cases) {
        // The level is stored while the game scene is away, so that the LevelManager built next
        // starts from it. Level 3 gives 3 * 2500 = 7500, shown as $7.5K.
        run.SwitchToScene(0);
        Vaultkeep::SetInt(game::LevelManager::LevelKey, level);
        Vaultkeep::SetFloat(game::LevelManager::TimeKey, 60);
        run.SwitchToScene(1);
        auto g = BuildGame();
        Seconds(24.8);
        EXPECT_FALSE(g.window->IsOpen()) << level;
        Seconds(0.3);
        EXPECT_TRUE(WindowShown(g)) << level;
        EXPECT_EQ(g.window->price, 2500.0f * level);
        EXPECT_EQ(g.window->moneyText->text, text);
        const float remaining = g.levels->RemainingTime();
        Seconds(5);
        EXPECT_EQ(g.levels->RemainingTime(), remaining) << "the level stands still";
        // Five seconds leave the opening animation time to finish, although the level is paused
        // meanwhile.
        EXPECT_NEAR(g.panel->transform()->localScale.x, 1.1f, 1e-4);
    }
}

TEST_F(AdRewardsTest, ClaimingPaysThroughARewardedAdAndTheWindowReturnsAfterItsPause) {
    auto g = BuildGame();
    // With the factor applied the claim would pay 7500 instead of 2500.
    g.bank->income = 3;  // the reward ignores the income factor
    Seconds(25.1);
    ASSERT_TRUE(WindowShown(g));
    const float money = g.bank->money;
    g.window->GetAction();
    EXPECT_TRUE(WindowShown(g)) << "open until the ad pays";
    WatchRewardedAd();
    EXPECT_EQ(g.bank->money, money + 2500);
    EXPECT_FALSE(g.window->IsOpen());
    EXPECT_FALSE(g.levels->isPause);
    Seconds(1);
    EXPECT_FALSE(g.panel->activeSelf()) << "hidden once scaled down";
    EXPECT_EQ(g.panel->transform()->localScale.x, 0);

    // With the second above, 149.5 s have passed since the payout. One more second crosses the 150
    // s pause between offers.
    Seconds(148.5);
    EXPECT_FALSE(g.window->IsOpen());
    Seconds(1);
    EXPECT_TRUE(WindowShown(g));
}

TEST_F(AdRewardsTest, ClosingUnpausesAndRestartsTheCounter) {
    auto g = BuildGame();
    Seconds(25.1);
    g.window->Close();
    g.window->Close();  // a second dismissal starts no second counter
    EXPECT_FALSE(g.levels->isPause);
    // 149.8 and then 150.2 s enclose the 150 s pause, counted from the close.
    Seconds(149.8);
    EXPECT_FALSE(g.window->IsOpen());
    Seconds(0.4);
    EXPECT_TRUE(WindowShown(g));
    g.window->Close();
    // A counter left over from the double close would open the window before this new pause is
    // over.
    Seconds(149.8);
    EXPECT_FALSE(g.window->IsOpen()) << "one counter only";
}

TEST_F(AdRewardsTest, AClaimWithoutAnAdLeavesTheWindowOpen) {
    auto g = BuildGame();
    Seconds(25.1);
    ASSERT_TRUE(WindowShown(g));
    // The loaded ad goes to someone else, and no other fills.
    stack.rewarded->ShowRewardedAd("elsewhere", nullptr);
    // Filling stops before the ad is closed, so a load that follows the close finds nothing.
    Device().SetAdsFill(false);
    ASSERT_EQ(Drive(AdFormat::Rewarded, AdDrive::Close), std::nullopt);
    Frames(2);
    const float money = g.bank->money;
    g.window->GetAction();
    Seconds(5);
    // A claim that gets no ad neither pays nor closes, so the offer stays and the level remains
    // paused.
    EXPECT_TRUE(WindowShown(g));
    EXPECT_EQ(g.bank->money, money);
}

TEST_F(AdRewardsTest, ARunningBoostHoldsTheWindowBack) {
    auto g = BuildGame();
    g.button->Click();
    WatchRewardedAd();
    // The window tries at 25 s and, while a boost runs, again 150 s later. The 180 s boost covers
    // the tries at 25 and 175 s but not the one at 325 s.
    Seconds(25.5);
    EXPECT_FALSE(g.window->IsOpen()) << "the boost runs at 25 s";
    Seconds(150);
    EXPECT_FALSE(g.window->IsOpen()) << "and still at 175 s: another 150 s";
    Seconds(150);
    EXPECT_TRUE(WindowShown(g)) << "offered at 325 s";
}

TEST_F(AdRewardsTest, AClickInTheFirstSecondsWithoutAnAdEndsTheOffersForTheScene) {
    // No rewarded ad to be had: the loaded one is used up and nothing fills.
    stack.rewarded->ShowRewardedAd("elsewhere", nullptr);
    Device().SetAdsFill(false);
    ASSERT_EQ(Drive(AdFormat::Rewarded, AdDrive::Close), std::nullopt);
    Frames(2);
    auto g = BuildGame();
    Seconds(10);
    // Made at 10 s, the click stays pending until about 70 s and so spans the 25 s mark at which
    // the window would open.
    g.button->Click();
    EXPECT_TRUE(g.boost->isClick);
    // Runs to 410 s, past the 175 and 325 s marks at which an offer held back by a running boost
    // would be tried again.
    Seconds(400);
    EXPECT_FALSE(g.boost->isClick);
    EXPECT_FALSE(g.boost->isDouble);
    EXPECT_FALSE(g.window->IsOpen()) << "no offer in this scene";
}

}  // namespace
