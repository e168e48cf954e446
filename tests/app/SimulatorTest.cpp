/*
 * Plays whole games inside the test process and checks the numbers that come out of them. ShortRun
 * gives the options, an app::Simulator plays them in Run, and the minute rows and the purchase log
 * are read from it once Run has returned. The onMinute and betweenSessions hooks let a test look
 * at the live game, or get in its way, while Run is still going. The percentile test alone plays
 * nothing and works on plain lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <optional>

#include "app/desktop/DesktopPlatform.h"
#include "app/sim/SceneObjects.h"
#include "app/sim/Simulator.h"
#include "app/sim/SweepStats.h"
#include "engine/DataFolderLock.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"
#include "game/level/LevelManager.h"
#include "game/printer/PrintersManager.h"

namespace {

// No data folder is set here; a test that needs one on disk sets it on the options it gets back.
// The config files are the shipped ones, so a change to the game's tuning can move the figures
// expected below.
app::SimOptions ShortRun(app::BotKind bot, double minutes) {
    app::SimOptions options;
    options.platform = app::DesktopPlatform();
    options.minutes = minutes;
    options.bot = bot;
    options.fps = 30;
    options.app.productFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/product.json";
    options.app.sceneFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/scene.json";
    options.app.deviceFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/device/default.json";
    return options;
}

}  // namespace

TEST(SimulatorTest, GreedyBotBuysAndTheTimelineHasAMinuteEach) {
    app::Simulator sim(ShortRun(app::BotKind::Greedy, 4));
    const auto summary = sim.Run(nullptr);
    // At 30 frames a second the 0.1 s allowed here is the length of three frames.
    EXPECT_NEAR(summary.simulatedSeconds, 240, 0.1);
    EXPECT_GT(summary.purchases, 5);
    EXPECT_GT(summary.printers, 1);
    EXPECT_GE(summary.level, 4);  // levels 1 to 3 last a minute each
    ASSERT_EQ(sim.timeline().size(), 4u);
    for (size_t i = 0; i < sim.timeline().size(); ++i) {
        EXPECT_NEAR(sim.timeline()[i].minute, i + 1.0, 1e-6);
        EXPECT_GT(sim.timeline()[i].earnedPerMinute, 0);
    }
    EXPECT_EQ(summary.errorLines, 0);
}

TEST(SimulatorTest, IdleBotNeverBuysYetItsPrinterEarns) {
    app::Simulator sim(ShortRun(app::BotKind::Idle, 2));
    const auto summary = sim.Run(nullptr);
    EXPECT_EQ(summary.purchases, 0);
    EXPECT_EQ(summary.printers, 1);
    EXPECT_EQ(summary.denominations, std::vector<int>{1});
    ASSERT_EQ(sim.timeline().size(), 2u);
    // With nothing bought, money can only have grown from what the one printer earned in the
    // second minute.
    EXPECT_GT(sim.timeline()[1].money, sim.timeline()[0].money);
}

TEST(SimulatorTest, TimelineFilesAreWritten) {
    app::Simulator sim(ShortRun(app::BotKind::Tapper, 2));
    const auto summary = sim.Run(nullptr);
    EXPECT_GT(summary.taps, 100);
    const auto dir = std::filesystem::temp_directory_path() / "mintpress-sim-files";
    std::filesystem::create_directories(dir);
    app::WriteTimelineCsv(sim.timeline(), dir / "t.csv");
    // The title holds < and > on purpose: they must come out escaped, since a raw < would break
    // the SVG as XML.
    app::WriteTimelineSvg(sim.timeline(), dir / "t.svg", "tapper <2 min>");
    std::ifstream csv(dir / "t.csv");
    std::string header, first;
    std::getline(csv, header);
    std::getline(csv, first);
    EXPECT_EQ(header,
              "minute,money,earned_per_minute,income_factor,printers,level,ads_watched,revenue,"
              "earned_total,rewarded_ads,interstitial_ads,rewarded_per_hour,interstitial_per_hour");
    EXPECT_EQ(first.rfind("1,", 0), 0u) << first;
    std::stringstream svg;
    svg << std::ifstream(dir / "t.svg").rdbuf();
    EXPECT_NE(svg.str().find("<svg"), std::string::npos);
    EXPECT_NE(svg.str().find("tapper &lt;2 min&gt;"), std::string::npos);
    EXPECT_EQ(svg.str().find("tapper <2"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// Ties three separate records of one run together: the minute rows, the purchase log and the
// milestones. A sum kept in one place and forgotten in another shows up here.
TEST(SimulatorTest, EarningsMilestonesAndPurchasesAgreeWithEachOther) {
    app::Simulator sim(ShortRun(app::BotKind::Greedy, 7));
    const auto s = sim.Run(nullptr);
    const auto& rows = sim.timeline();
    ASSERT_EQ(rows.size(), 7u);
    double sum = 0;
    for (const auto& r : rows) {
        sum += r.earnedPerMinute;
        EXPECT_NEAR(r.earnedTotal, sum, 0.01);
    }
    // Everything earned was spent or is still in the bank.
    double spent = 0;
    for (const auto& p : sim.purchases())
        spent += p.price;
    EXPECT_NEAR(s.earnedTotal, spent + s.money, 0.5);
    EXPECT_NEAR(s.EarnedPerMinute(), s.earnedTotal / 7, 1e-6);
    EXPECT_NEAR(s.RewardedPerHour(), s.rewardedAds * 60 / 7.0, 1e-6);

    const auto& bought = sim.purchases();
    ASSERT_FALSE(bought.empty());
    for (size_t i = 0; i < bought.size(); ++i) {
        // The balance is the one from before the purchase, so it has to cover the price. The times
        // may be equal, since more than one purchase can fall at the same moment.
        EXPECT_GE(bought[i].balanceBefore, bought[i].price) << i;
        if (i > 0) {
            EXPECT_GE(bought[i].time, bought[i - 1].time) << i;
        }
    }
    const auto& list = app::MilestoneList();
    ASSERT_EQ(s.milestones.size(), list.size());
    // Milestone times carry no id of their own; they stand in the same order as MilestoneList(),
    // which is why the sizes are compared first. An unknown id gives the same empty answer as a
    // milestone that was not reached.
    auto at = [&](const std::string& id) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id)
                return s.milestones[i];
        return std::optional<double>();
    };
    // The log is in order of time, as checked above, so the first merge found is also the
    // earliest. Its time must equal the milestone exactly, not nearly.
    const auto merge = std::find_if(bought.begin(), bought.end(),
                                    [](const app::Purchase& p) { return p.upgrade == "merge"; });
    ASSERT_NE(merge, bought.end());
    EXPECT_EQ(at("first_merge"), merge->time);
    // 60 + 60 + 60 + 180 s of levels and the reward windows' pauses: level 5 near 6 min.
    ASSERT_TRUE(at("level_5").has_value());
    EXPECT_GT(*at("level_5"), 360);
    EXPECT_FALSE(at("level_10").has_value());
    EXPECT_TRUE(at("first_boost").has_value());
    // The printer milestone agrees with the minute rows.
    for (const auto& r : rows) {
        // A row shows only the state at the end of its minute, so the milestone must lie at or
        // before that moment, with half a second to spare.
        if (r.printers >= 5) {
            EXPECT_LE(*at("printers_5"), r.minute * 60 + 0.5);
        }
    }
}

// Levels 1-3 last a minute each: a player who restarted on a fresh store every two
// minutes would never pass level 3.
TEST(SimulatorTest, TheSessionPlayerResumesItsSaveAfterEachRestart) {
    auto options = ShortRun(app::BotKind::Session, 8);
    options.sessionMinutes = 2;
    app::Simulator sim(options);
    const auto s = sim.Run(nullptr);
    EXPECT_NEAR(s.simulatedSeconds, 480, 0.1);
    EXPECT_GE(s.sessions, 3);
    EXPECT_GE(s.level, 4);
    EXPECT_GT(s.printers, 1);
    ASSERT_EQ(sim.timeline().size(), 8u);
    // Purchase times run on through the restarts: a clock that began again with each two-minute
    // session could not get past 120 s.
    EXPECT_GT(sim.purchases().back().time, 360);
    EXPECT_EQ(s.errorLines, 0);
}

// A game that takes the folder between two sessions ends the run, not its result: the
// sessions done are summed up and the summary says why the run stopped.
TEST(SimulatorTest, AFolderTakenBetweenSessionsEndsTheRunWithTheSessionsDone) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("mintpress-sim-taken-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    auto options = ShortRun(app::BotKind::Session, 8);
    options.sessionMinutes = 2;
    options.app.dataDir = folder;
    // Empty until the hook takes the lock in the middle of the run, and emptied again at the end
    // to give the folder back.
    std::optional<engine::DataFolderLock> otherGame;
    int breaks = 0;
    // The second break comes after two finished sessions. Taking the folder there lets the second
    // session start normally and stops the third, hence exactly two sessions below.
    options.betweenSessions = [&] {
        if (++breaks == 2)
            otherGame.emplace(
                engine::DataFolderLock::Acquire(folder, engine::DataFolderLock::Mode::Exclusive));
    };
    app::Simulator sim(options);
    const auto s = sim.Run(nullptr);
    EXPECT_EQ(s.sessions, 2);
    EXPECT_NE(s.stoppedEarly.find("in use by another running game"), std::string::npos)
        << s.stoppedEarly;
    // Two sessions of two minutes come to about 240 s, well inside these bounds, against the 480 s
    // asked for.
    EXPECT_GT(s.simulatedSeconds, 180);
    EXPECT_LT(s.simulatedSeconds, 480);
    EXPECT_GT(s.printers, 1) << "the summary is of the last session played";
    EXPECT_FALSE(sim.timeline().empty());
    const std::string text = app::FormatSummary(s, options);
    EXPECT_NE(text.find("stopped early  after 2 sessions: "), std::string::npos) << text;
    // The lock is let go before its folder is deleted.
    otherGame.reset();
    std::filesystem::remove_all(folder);
}

TEST(SimulatorTest, PercentilesCountUnreachedRunsAsLaterThanEveryReachedOne) {
    using V = std::vector<std::optional<double>>;
    const struct {
        V values;
        // A percentile lies at rank p * (n - 1) of the sorted values, with a straight line between
        // neighbours: for 2 and 4 the 10th is at rank 0.1, so 2.2. Beside an unreached run there
        // is no line to draw. With {1, 2, none} the 90th is at rank 1.8 and counts as unreached;
        // with {1, none, none} the 10th is at rank 0.2 and stays 1.
        std::optional<double> p10, p50, p90;
    } cases[] = {
        {{5.0}, 5.0, 5.0, 5.0},
        {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0}, 2.0, 6.0, 10.0},
        {{4.0, 2.0}, 2.2, 3.0, 3.8},
        {{1.0, 2.0, std::nullopt}, 1.2, 2.0, std::nullopt},
        {{1.0, std::nullopt, std::nullopt}, 1.0, std::nullopt, std::nullopt},
        {{std::nullopt}, std::nullopt, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto p = app::PercentilesOf(c.values);
        // Two empty answers are equal, an empty one and a number are not. The values are read only
        // after both are known to be there or both missing.
        auto same = [](std::optional<double> a, std::optional<double> b) {
            return a.has_value() == b.has_value() && (!a || std::abs(*a - *b) < 1e-9);
        };
        EXPECT_TRUE(same(p.p10, c.p10) && same(p.p50, c.p50) && same(p.p90, c.p90))
            << c.values.size() << " values: " << p.p10.value_or(-1) << " " << p.p50.value_or(-1)
            << " " << p.p90.value_or(-1);
    }
}

TEST(SimulatorTest, AFillRateBelowOneTakesAdsAway) {
    auto full = ShortRun(app::BotKind::Greedy, 4);
    // A copy, so the fill rate is the only setting in which the two runs differ.
    auto scarce = full;
    scarce.fillRate = 0.01;
    app::Simulator a(full), b(scarce);
    const auto filled = a.Run(nullptr), starved = b.Run(nullptr);
    EXPECT_GT(filled.rewardedAds + filled.interstitialAds, 0);
    EXPECT_LT(starved.rewardedAds + starved.interstitialAds,
              filled.rewardedAds + filled.interstitialAds);
    EXPECT_EQ(starved.errorLines, 0);
}

// The bot and the milestone checks look at what a scene is built with, found once per
// scene: kept across several looks, through level changes and restarts, the lists answer
// what a walk over every live object answers.
TEST(SimulatorTest, SceneObjectsAnswerWhatAWalkOverTheWorldAnswers) {
    auto options = ShortRun(app::BotKind::Session, 12);
    options.sessionMinutes = 4;
    app::SceneObjects kept;
    int looks = 0, looksAtPlay = 0, restarts = 0;
    options.betweenSessions = [&] {
        // What is kept points to objects of the session that has just ended, so it is dropped
        // before the next game is built.
        kept.Forget();
        ++restarts;
    };
    options.onMinute = [&](app::GameApp& app, const app::TimelineRow&) {
        engine::World& world = app.world();
        EXPECT_EQ(kept.ActiveBank(app), world.FindFirstObjectByType<game::Bank>());
        EXPECT_EQ(kept.ActiveRow(app), world.FindFirstObjectByType<game::PrintersManager>());
        EXPECT_EQ(kept.ActiveLevels(app), world.FindFirstObjectByType<game::LevelManager>());
        EXPECT_EQ(kept.ActiveBoost(app), world.FindFirstObjectByType<game::DoubleIncomeButton>());
        std::vector<game::UpgradeButton*> upgrades;
        for (auto* object : world.Objects())
            if (auto* upgrade = object->GetComponent<game::UpgradeButton>())
                upgrades.push_back(upgrade);
        // Compares the order as well as the members: the kept list must follow the order of
        // world.Objects().
        EXPECT_EQ(kept.Upgrades(app), upgrades);
        looksAtPlay += !upgrades.empty();
        for (const char* name : {"consent_accept", "reward_claim", "double_income"}) {
            std::vector<engine::GameObject*> named;
            for (auto* object : world.Objects())
                if (object->name() == name)
                    named.push_back(object);
            EXPECT_EQ(kept.Named(app, name), named) << name;
        }
        ++looks;
    };
    app::Simulator sim(options);
    const auto s = sim.Run(nullptr);
    // One look for each of the twelve minutes. Without these counts the test could pass on scenes
    // that hold no upgrades at all, where empty lists agree with each other.
    EXPECT_EQ(looks, 12);
    EXPECT_GE(looksAtPlay, 8) << "the others fall on a loading scene";
    EXPECT_GE(restarts, 2);
    EXPECT_GE(s.level, 5) << "looks span several scenes";
}
