// The game scene's announcements: each rule announces its own change, with the amounts the
// rule itself worked out.
#include "EconomyFixture.h"
#include "GameEventsLog.h"
#include "game/level/LevelManager.h"

namespace game {
namespace {

using testing::EconomyTest;
using testing::GameEventsLog;
using vaultkeep::Vaultkeep;

using Lines = std::vector<std::string>;

class GameEventsTest : public EconomyTest {};

TEST_F(GameEventsTest, NotesAndTapsAnnounceWhatTheBankPaid) {
    auto economy = MakeEconomy(0, 1, 2);
    GameEventsLog log(*economy.events);
    economy.bank->income = 1.5f;
    Frames(1);
    // At 1/60 s a frame this is 120 steps, enough for the two-second interval to run out once.
    Seconds(2);
    EXPECT_EQ(log.Take(), (Lines{"note 1 paid 1.5"}));
    economy.bank->isDouble = true;
    economy.printers[0]->ChangeValue(4);
    Seconds(2);
    EXPECT_EQ(log.Take(), (Lines{"note 4 paid 12"})) << "value x income, doubled";
    // 1.5 from the first note plus 4 x 1.5 x 2 = 12 from the second.
    EXPECT_FLOAT_EQ(economy.bank->money, 13.5f);

    economy.bank->AddMoneyTap({1, 0, 2});
    EXPECT_EQ(log.Take(), (Lines{"tapped 2"}));
    economy.bank->AddMoneyRW(100);
    EXPECT_TRUE(log.Take().empty()) << "the reward window announces its own payment";
}

TEST_F(GameEventsTest, APrintedNoteNamesItselfAndWhereItIs) {
    auto economy = MakeEconomy(0, 1, 2);
    int notes = 0;
    const auto listening = economy.events->notePrinted.Subscribe([&](const NotePrinted& e) {
        ++notes;
        // A failed ASSERT returns from this lambda only, not from the test; the note has been
        // counted by then.
        ASSERT_NE(e.note, nullptr);
        EXPECT_EQ(e.note->name(), "note");
        const auto at = e.note->transform()->position();
        EXPECT_FLOAT_EQ(e.at.x, at.x);
        EXPECT_FLOAT_EQ(e.at.y, at.y);
        EXPECT_FLOAT_EQ(e.at.z, at.z);
    });
    Frames(1);
    Seconds(2);
    // The expectations above run inside the handler, so without this count the test would also
    // pass if no note were announced.
    EXPECT_EQ(notes, 1);
}

TEST_F(GameEventsTest, PurchasesAnnounceTheirUpgradePriceAndWhatTheyChanged) {
    Vaultkeep::SetInt("P0Value", 3);
    auto economy = MakeEconomy(1000, 5);
    GameEventsLog log(*economy.events);
    Frames(1);
    economy.add->button->Click();
    // The row's own change is logged before the sale that caused it, and slots count from zero.
    EXPECT_EQ(log.Take(),
              (Lines{"printer added in slot 1, 2 printers", "purchased add_printer for 10"}));
    // Slot 0 holds 3 and the added printer 1; their sum of 4 fits into one slot, so one is kept
    // and one closed.
    economy.merge->button->Click();
    EXPECT_EQ(log.Take(), (Lines{"merged 2 into 1 (1 closed, 1 kept)", "purchased merge for 30"}));
    economy.speed->button->Click();
    economy.income->button->Click();
    EXPECT_EQ(log.Take(), (Lines{"purchased speed for 15", "purchased income for 5"}));

    // Far more than the 1000 the bank began with, so the click must neither sell nor announce
    // anything.
    economy.speed->price = 1e9f;
    economy.speed->SetButton();
    economy.speed->button->Click();  // refused: not affordable
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(GameEventsTest, ALevelRunningOutAnnouncesTheNextLevel) {
    auto economy = MakeEconomy();
    LevelManager* levels = nullptr;
    {
        // The scope ends before the first frame, so the manager wakes with gameEvents already set.
        engine::World::BuildScope scope(world);
        levels = world.CreateObject("LevelManager")->AddComponent<LevelManager>();
        levels->gameEvents = economy.events;
    }
    GameEventsLog log(*economy.events);
    Frames(1);
    EXPECT_TRUE(log.Take().empty()) << "starting the first level is not news";
    // Level 1 lasts 60 seconds; the extra tenth gets past its end despite rounding in the frame
    // steps, and level 2 is far from over.
    Seconds(60.1);
    EXPECT_EQ(log.Take(), (Lines{"level 2"}));
    EXPECT_EQ(levels->CurrentLevel(), 2);
}

}  // namespace
}  // namespace game
