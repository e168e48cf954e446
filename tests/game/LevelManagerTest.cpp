/*
 * Checks the level countdown from outside: what it shows, what it stores and which attribution
 * events it sends. A typical test stores a level and a remaining time, lets Started build the
 * manager and run its first frame, then advances frames and compares the timer, Vaultkeep and the
 * sent events. Progress has to be stored before Started, because that first frame already acts on
 * it. Tests that need the lifetime value collector add it before Started as well.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/level/LevelManager.h"
#include "sdk/EventsTestSupport.h"
#include "sdk/attribution/LtvCollector.h"
#include "sdk/events/BrevaltSDKEventsManager.h"

using eventstest::Parameters;
using eventstest::Token;
using game::LevelManager;
using vaultkeep::Vaultkeep;

namespace {

// What one attribution event says: its token, its name and its level.
struct Sent {
    std::string token, name, level;
    bool operator==(const Sent&) const = default;
};
// GoogleTest finds this operator through the type's namespace and uses it to print events that
// differ in readable form.
std::ostream& operator<<(std::ostream& out, const Sent& s) {
    return out << s.name << "(" << s.level << ", " << s.token << ")";
}

class LevelManagerTest : public ::testing::Test {
  protected:
    // The events manager is in place before a test creates its timer, so the very first level
    // start can be reported. The collector is left out here, so each test decides whether there is
    // one.
    LevelManagerTest() {
        run.SwitchToScene(1);
        auto* events = engine::GameObject::Create("BrevaltSDKEventsManager");
        events->AddComponent<Brevalt::SDK::BrevaltSDKEventsManager>()->attributionEvents =
            events->AddComponent<Brevalt::SDK::BrevaltAttributionEvents>();
    }

    void AddLtvCollector() {
        engine::GameObject::Create("LtvCollector")->AddComponent<Brevalt::SDK::LtvCollector>();
    }

    // Writes progress as an earlier run would have left it. Nothing is clamped here, which lets
    // tests store levels and times that are out of range.
    static void StoreProgress(int level, float remaining) {
        Vaultkeep::SetInt(LevelManager::LevelKey, level);
        Vaultkeep::SetFloat(LevelManager::TimeKey, remaining);
        Vaultkeep::Save();
    }

    // The game scene's timer with its text and bar, started by a frame that takes no time.
    LevelManager* Started() {
        auto* object = engine::GameObject::Create("LevelManager");
        levels = object->AddComponent<LevelManager>();
        levels->levelText = object->AddComponent<engine::Text>();
        levels->progressBar = object->AddComponent<engine::Slider>();
        // A frame of zero length starts the timer without using up any of the remaining time. A
        // stored remainder of 0 still ends the level in this frame.
        run.Frames(1, 0.0);
        return levels;
    }

    std::vector<Sent> SentEvents() const {
        std::vector<Sent> out;
        // Relies on the name being the first parameter of an event and the level the second; a
        // missing token becomes an empty string.
        for (const auto& e : run.AttributionEvents()) {
            const auto p = Parameters(e);
            out.push_back({e.token.value_or(""), p.at(0).second, p.at(1).second});
        }
        return out;
    }

    eventstest::EventsWorld run;
    LevelManager* levels = nullptr;
};

}  // namespace

TEST_F(LevelManagerTest, AFirstRunStartsLevelOneAndReportsItWithoutSavingYet) {
    AddLtvCollector();
    Started();
    EXPECT_EQ(levels->CurrentLevel(), 1);
    EXPECT_EQ(levels->CurrentLevelDuration(), 60.0f);
    EXPECT_EQ(levels->RemainingTime(), 60.0f);
    EXPECT_EQ(levels->levelText->text, "LEVEL 1");
    EXPECT_EQ(SentEvents(), (std::vector<Sent>{{Token("LEVEL_STARTED"), "level_started", "1"}}));
    // Starting the level stores nothing; it is the application pause further down that writes both
    // keys.
    EXPECT_FALSE(Vaultkeep::HasKey(LevelManager::LevelKey));
    EXPECT_FALSE(Vaultkeep::HasKey(LevelManager::TimeKey));

    run.Frames(600);  // 10 s
    // Six hundred small subtractions add up rounding errors, hence a tolerance instead of an exact
    // comparison.
    EXPECT_NEAR(levels->RemainingTime(), 50.0f, 1e-3);
    EXPECT_NEAR(levels->progressBar->value(), 10.0f / 60, 1e-4);
    run.world.SetApplicationPaused(true);
    EXPECT_EQ(Vaultkeep::GetInt(LevelManager::LevelKey, 0), 1);
    EXPECT_NEAR(Vaultkeep::GetFloat(LevelManager::TimeKey, 0), 50.0f, 1e-3);
    EXPECT_EQ(SentEvents().size(), 1u);
}

TEST_F(LevelManagerTest, ALevelLastsAsLongAsItsBandOfTheTableSays) {
    struct Case {
        int level;
        float seconds;
    };
    // The cases sit on both edges of each band, so a limit shifted by one shows up: 3 still lasts
    // 60 seconds and 4 already 180. Levels below 1 get 300, and everything from 71 on gets 1200.
    const Case cases[] = {{-3, 300},  {0, 300},   {1, 60},    {3, 60},    {4, 180},  {5, 180},
                          {6, 300},   {10, 300},  {11, 420},  {20, 420},  {21, 480}, {30, 480},
                          {31, 600},  {40, 600},  {41, 720},  {50, 720},  {51, 900}, {60, 900},
                          {61, 1020}, {70, 1020}, {71, 1200}, {500, 1200}};
    for (const auto& c : cases)
        EXPECT_EQ(LevelManager::GetLevelDuration(c.level), c.seconds) << "level " << c.level;
}

TEST_F(LevelManagerTest, StoredProgressOutsideItsBoundsResumesClamped) {
    struct Case {
        int storedLevel;
        float storedRemaining;
        int level;
        float remaining;
    };
    // A level below 1 becomes 1, and the time is then held between 0 and that level's duration.
    // Level 0 with 500 seconds resumes as level 1 with 60; level 7 lasts 300, so 1000 becomes 300
    // and -5 becomes 0.
    const Case cases[] = {
        {0, 500, 1, 60}, {-4, 30, 1, 30}, {7, 1000, 7, 300}, {7, -5, 7, 0}, {15, 100, 15, 100}};
    for (const auto& c : cases) {
        StoreProgress(c.storedLevel, c.storedRemaining);
        auto* object = engine::GameObject::Create("LevelManager");
        auto* resumed = object->AddComponent<LevelManager>();
        // The two steps are called directly and no frame is run, because a frame would end the
        // level resumed with 0 seconds before it could be checked.
        resumed->LoadProgress();
        resumed->InitializeLevel(resumed->CurrentLevel(), resumed->RemainingTime());
        EXPECT_EQ(resumed->CurrentLevel(), c.level) << c.storedLevel;
        EXPECT_EQ(resumed->RemainingTime(), c.remaining) << c.storedLevel;
        engine::GameObject::Destroy(object);
    }
    EXPECT_TRUE(SentEvents().empty()) << "a resumed level is not reported as started";
}

TEST_F(LevelManagerTest, AnEndedTokenLevelSendsItsLifetimeValueThenTheNextStartAndSaves) {
    AddLtvCollector();
    StoreProgress(12, 0);
    Started();  // its first frame ends the level
    // The completion has to come before the next start. With a collector present, level 12 is sent
    // under a token of its own, numbered with three digits.
    EXPECT_EQ(SentEvents(),
              (std::vector<Sent>{{Token("LEVEL_COMPLETED_012"), "level_completed", "12"},
                                 {Token("LEVEL_STARTED"), "level_started", "13"}}));
    EXPECT_EQ(levels->CurrentLevel(), 13);
    EXPECT_EQ(levels->RemainingTime(), 420.0f);
    EXPECT_EQ(levels->levelText->text, "LEVEL 13");
    EXPECT_EQ(levels->progressBar->value(), 0.0f);
    // The new level is stored as soon as it begins, with its full 420 seconds and without waiting
    // for a pause or quit.
    EXPECT_EQ(Vaultkeep::GetInt(LevelManager::LevelKey, 0), 13);
    EXPECT_EQ(Vaultkeep::GetFloat(LevelManager::TimeKey, 0), 420.0f);
}

TEST_F(LevelManagerTest, ALevelWithoutTokenSendsThePlainCompletion) {
    AddLtvCollector();
    // 0.01 s is less than one frame of 1/60 s, so the level survives the empty frame in Started
    // and ends in the one after it.
    StoreProgress(101, 0.01f);
    Started();
    run.Frames(1);
    EXPECT_EQ(SentEvents(), (std::vector<Sent>{{Token("LEVEL_COMPLETED"), "level_completed", "101"},
                                               {Token("LEVEL_STARTED"), "level_started", "102"}}));
}

TEST_F(LevelManagerTest, WithoutACollectorEveryCompletionIsStillReported) {
    StoreProgress(7, 0);
    Started();
    // Level 7 already ended inside Started; this further frame must add no event, as level 8 has
    // just begun.
    run.Frames(1);
    EXPECT_EQ(SentEvents(), (std::vector<Sent>{{Token("LEVEL_COMPLETED"), "level_completed", "7"},
                                               {Token("LEVEL_STARTED"), "level_started", "8"}}));
}

TEST_F(LevelManagerTest, ALongFrameAdvancesExactlyOneLevelAndDropsTheOverrun) {
    AddLtvCollector();
    // The two-second frame overshoots the remaining 0.5 s by 1.5 s. Level 2 still starts with its
    // full 60 seconds, not 58.5, and only one completion and one start are sent.
    StoreProgress(1, 0.5f);
    Started();
    run.Frames(1, 2.0);
    EXPECT_EQ(levels->CurrentLevel(), 2);
    EXPECT_EQ(levels->RemainingTime(), 60.0f);
    EXPECT_EQ(SentEvents().size(), 2u);
}

TEST_F(LevelManagerTest, TheCountdownRunsInRealTimeAndStandsStillWhilePaused) {
    StoreProgress(4, 100);
    Started();
    // A time scale of 0 stops scaled time, yet ten frames of one second still take the countdown
    // from 100 to 90.
    run.world.time().SetTimeScale(0);
    run.Frames(10, 1.0);
    EXPECT_FLOAT_EQ(levels->RemainingTime(), 90.0f);
    const float bar = levels->progressBar->value();
    // The bar measures against the whole 180 seconds of level 4, not the 100 left at the start, so
    // it stands at 0.5.
    EXPECT_FLOAT_EQ(bar, 1 - 90.0f / 180);

    levels->isPause = true;
    levels->progressBar->SetValue(0.25f);  // anything else moving the bar is left alone
    run.Frames(30, 1.0);
    EXPECT_FLOAT_EQ(levels->RemainingTime(), 90.0f);
    EXPECT_EQ(levels->progressBar->value(), 0.25f);
    levels->isPause = false;
    run.Frames(1, 1.0);
    // The 30 seconds spent in pause are not caught up: only the one frame since then counts.
    EXPECT_FLOAT_EQ(levels->RemainingTime(), 89.0f);
    EXPECT_FLOAT_EQ(levels->Progress(), 1 - 89.0f / 180);
}

TEST_F(LevelManagerTest, QuittingSavesTheProgressForTheNextStart) {
    StoreProgress(30, 200);
    Started();
    run.Frames(50, 1.0);
    run.world.Quit();
    EXPECT_EQ(Vaultkeep::GetInt(LevelManager::LevelKey, 0), 30);
    EXPECT_FLOAT_EQ(Vaultkeep::GetFloat(LevelManager::TimeKey, 0), 150.0f);
}

TEST_F(LevelManagerTest, ThePauseOrQuitOfATimerThatNeverStartedKeepsTheStoredProgress) {
    StoreProgress(30, 200);
    // No frame runs, so this timer never takes over the stored progress. Saving its initial fields
    // on pause or quit would overwrite level 30 and its 200 seconds.
    engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    run.world.SetApplicationPaused(true);
    run.world.Quit();
    EXPECT_EQ(Vaultkeep::GetInt(LevelManager::LevelKey, 0), 30);
    EXPECT_FLOAT_EQ(Vaultkeep::GetFloat(LevelManager::TimeKey, 0), 200.0f);
}

// The level number never wraps to negative: the last one is played again and again.
TEST_F(LevelManagerTest, TheLastLevelNumberIsReplayedRatherThanWrapped) {
    // Adding one to this value would overflow a signed integer, so the level after it has to be
    // itself.
    constexpr int32_t LAST = std::numeric_limits<int32_t>::max();
    StoreProgress(LAST, 0);
    Started();
    EXPECT_EQ(levels->CurrentLevel(), LAST);
    EXPECT_EQ(levels->RemainingTime(), 1200.0f);
    EXPECT_EQ(levels->levelText->text, "LEVEL 2147483647");
    EXPECT_EQ(Vaultkeep::GetInt(LevelManager::LevelKey, 0), LAST);
    const auto sent = SentEvents();
    // The replay counts as a normal change of level: a completion and a start, both with the same
    // number.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].level, "2147483647");
    EXPECT_EQ(sent[1], (Sent{Token("LEVEL_STARTED"), "level_started", "2147483647"}));
}
