/*
 * Plays whole games with simulated players and checks the figures that come back, then checks the
 * pieces around such runs: the players file, milestones, tuning fields, bootstrap intervals and
 * retention. Tests that play a game build their options first, adjust them if needed, hand them to
 * a Simulator and read what Run returns. Those runs use the product, scene and device files of the
 * source tree, so a change there can move their results. The statistics tests use small hand-made
 * numbers whose answers can be worked out on paper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/config/ConfigFile.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/sim/Milestones.h"
#include "app/sim/PlayerModel.h"
#include "app/sim/Simulator.h"
#include "app/sim/SweepStats.h"
#include "app/sim/TuningFields.h"

namespace {

// `minutes` limits time played, not calendar time. The segment is copied into the options, so a
// test must change it before this call or through `options.player`.
app::SimOptions PlayerRun(const app::Segment& segment, double minutes) {
    app::SimOptions options;
    options.minutes = minutes;
    options.player = segment;
    options.fps = 30;
    options.app.productFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/product.json";
    options.app.sceneFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/scene.json";
    options.app.deviceFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/device/default.json";
    options.platform = app::DesktopPlatform();
    return options;
}

// Fixed spreads make session counts and calendar times exact enough to predict. Fields not set
// here, churn and ad chances among them, keep the Segment defaults.
app::Segment Sessions(double sessionMinutes, double awayMinutes) {
    app::Segment s;
    s.name = "test";
    s.sessionMinutes = app::Spread{app::Spread::Kind::Fixed, sessionMinutes, 0};
    s.awayMinutes = {app::Spread::Kind::Fixed, awayMinutes, 0};
    return s;
}

}  // namespace

// Levels 1-3 last a minute each: a player who came back to a fresh game every two minutes
// would never pass level 3. The time away moves the calendar, not the play.
TEST(SimPlayersTest, APlayerResumesItsGameAfterTimeAwayAndCountsItsAdsByPlacement) {
    app::Simulator sim(PlayerRun(Sessions(2, 180), 8));
    const auto s = sim.Run(nullptr);
    EXPECT_NEAR(s.simulatedSeconds, 480, 1);
    // 8 minutes of play in sessions of 2.
    EXPECT_EQ(s.sessions, 4);
    EXPECT_GE(s.level, 4);
    EXPECT_FALSE(s.churned);
    // Four sessions have three gaps between them: 480 + 32400 = 32880 s. That is under one day,
    // which is why dailyRevenue below has a single entry holding all the revenue.
    EXPECT_NEAR(s.calendarSeconds, 480 + 3 * 180 * 60, 2);
    EXPECT_EQ(s.segment, "test");
    EXPECT_GT(s.boostsTaken, 0);
    // Each rewarded ad is counted under exactly one placement, so the two counts must add up to
    // the total.
    EXPECT_EQ(s.boostsTaken + s.lumpSums, s.rewardedAds);
    ASSERT_EQ(s.dailyRevenue.size(), 1u);
    EXPECT_NEAR(s.dailyRevenue[0], s.revenue, 1e-9);
    EXPECT_EQ(s.errorLines, 0);
}

TEST(SimPlayersTest, ChurnEndsTheRunAndAPlayerWhoRefusesAdsWatchesNoRewardedOne) {
    auto segment = Sessions(2, 60);
    // A chance of 1 takes luck out of the test: the player leaves at the end of the first session,
    // after 120 s of the 1800 allowed.
    segment.churn.perSession = 1;
    segment.boostChance = 0;
    segment.lumpSumChance = 0;
    app::Simulator sim(PlayerRun(segment, 30));
    const auto s = sim.Run(nullptr);
    EXPECT_TRUE(s.churned);
    EXPECT_EQ(s.sessions, 1);
    EXPECT_NEAR(s.simulatedSeconds, 120, 1);
    // No time away is added after the last session, so calendar and play agree.
    EXPECT_NEAR(s.calendarSeconds, 120, 1);
    EXPECT_EQ(s.rewardedAds, 0);
    EXPECT_EQ(s.boostsTaken + s.lumpSums, 0);
}

TEST(SimPlayersTest, TheCalendarEndsARunAfterItsDays) {
    // 600 minutes of play is far more than the run can use, so the one-day limit is what stops it.
    // Session two starts at 60 + 43200 = 43260 s; a third would start at 86520 s, past the 86400
    // of a day.
    auto options = PlayerRun(Sessions(1, 12 * 60), 600);
    options.days = 1;
    app::Simulator sim(options);
    const auto s = sim.Run(nullptr);
    EXPECT_EQ(s.sessions, 2);  // the third would begin after a day
    // Running out of days is not the same as the player leaving.
    EXPECT_FALSE(s.churned);
    EXPECT_NEAR(s.simulatedSeconds, 120, 1);
}

TEST(SimPlayersTest, ThePlayersFileIsRefusedWithTheFieldThatIsWrong) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {R"({"segments": []})", "field \"segments\" must be a list of one or more"},
        {R"({"segments": [{"share": 0.5}]})", "field \"segments[0].name\" must be a non-empty"},
        {R"({"segments": [{"name": "a", "ads": {"boost": 2}}]})",
         "field \"segments[0].ads.boost\" must be 0 to 1"},
        {R"({"segments": [{"name": "a", "sesionMinutes": 5}]})", "segments[0].sesionMinutes"},
        {R"({"segments": [{"name": "a", "sessionMinutes": {"uniform": [5, 1]}}]})",
         "field \"segments[0].sessionMinutes.uniform\" must have LOW at most HIGH"},
        {R"({"segments": [{"name": "a", "churn": {"perSession": 0.1}}]})", "needs sessionMinutes"},
        {R"({"segments": [{"name": "a"}, {"name": "a"}]})", "names a segment already given"},
        {R"({"segments": [{"name": "a", "share": 0.7}, {"name": "b", "share": 0.7}]})",
         "add up to 1.4"},
    };
    for (const auto& c : cases) {
        try {
            app::PlayerModel::FromJson(nlohmann::json::parse(c.text), "p.json");
            // Reached only if nothing was thrown; the failure is recorded and the remaining cases
            // still run.
            ADD_FAILURE() << c.text << " was taken";
        } catch (const app::ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << "\n"
                                                                             << e.what();
            // rfind from position 0 can match only at the start, so this checks that the message
            // opens with the file's name.
            EXPECT_EQ(std::string(e.what()).rfind("p.json: ", 0), 0u) << e.what();
        }
    }
    const auto shipped =
        app::PlayerModel::Load(std::string(MINTPRESS_SOURCE_DIR) + "/config/players.json");
    ASSERT_NE(shipped.Find("greedy"), nullptr);
    EXPECT_EQ(shipped.Find("greedy")->share, 0);
    double sum = 0;
    for (const auto& [name, share] : shipped.Mix())
        sum += share;
    EXPECT_NEAR(sum, 1, 1e-9);
}

TEST(SimPlayersTest, MilestonesOfOnesOwnParseAndAreWatched) {
    const struct {
        const char* text;
        const char* id;  // nullptr: refused
    } cases[] = {
        {"printers>=20", "printers_20"},
        {" level >= 8 ", "level_8"},
        {"merge note=$10", "merge_note_10"},
        {"merge note=3", "merge_note_3"},
        {"printers>=0", nullptr},
        {"printers>20", nullptr},
        {"coins>=5", nullptr},
        {"level>=99999999", nullptr},
    };
    for (const auto& c : cases) {
        const auto m = app::ParseMilestone(c.text);
        EXPECT_EQ(m.has_value(), c.id != nullptr) << c.text;
        if (m && c.id) {
            EXPECT_EQ(m->id, c.id);
            // An assert, because the next line dereferences the result.
            ASSERT_TRUE(app::MilestoneFromId(m->id));  // read back from a result file
            EXPECT_EQ(app::MilestoneFromId(m->id)->label, m->label);
        }
    }

    auto options = PlayerRun(app::Segment{}, 7);
    // PlayerRun always sets a segment; dropping it gives a run with no player segment.
    options.player.reset();
    options.milestones = app::WithExtraMilestones({*app::ParseMilestone("printers>=3"),
                                                   *app::ParseMilestone("merge note=$5"),
                                                   *app::ParseMilestone("printers>=5")});
    ASSERT_EQ(options.milestones.size(), app::MilestoneList().size() + 2);  // 5 is built in
    app::Simulator sim(options);
    const auto s = sim.Run(nullptr);
    // Results are looked up by position in `options.milestones`, so the index must come from that
    // same list. An entry is empty if the milestone was not reached.
    const auto at = [&](const char* id) {
        return s.milestones[app::MilestoneIndex(options.milestones, id)];
    };
    ASSERT_TRUE(at("printers_3") && at("printers_5") && at("first_merge"));
    EXPECT_LT(*at("printers_3"), *at("printers_5"));
    ASSERT_TRUE(at("merge_note_5"));
    // Equality is allowed, as the first merge may itself produce the note.
    EXPECT_GE(*at("merge_note_5"), *at("first_merge"));
    // The milestone must carry exactly the time of a merge purchase, hence the comparison without
    // a tolerance.
    bool merged = false;
    for (const auto& p : sim.purchases())
        merged = merged || (p.upgrade == "merge" && p.time == *at("merge_note_5"));
    EXPECT_TRUE(merged);
}

TEST(SimPlayersTest, TuningFieldsAreReadSetAndComparedByPath) {
    auto tuning = nlohmann::json::parse(
        R"({"upgrades": {"speed": {"priceSteps": [{"below": 100, "step": 25}], "finalStep": 5000}},
            "maxDenomination": 10})");
    EXPECT_EQ(app::NumberAt(tuning, "upgrades.speed.priceSteps[0].step"), 25);
    const auto base = tuning;
    app::SetNumberAt(tuning, "upgrades.speed.priceSteps[0].step", 12.5);
    // The last argument asks for a whole number: 10.6 is stored as 11.
    app::SetNumberAt(tuning, "maxDenomination", 10.6, true);
    EXPECT_EQ(tuning["maxDenomination"], 11);
    // In turn: an index past the one-band list, a misspelt key, an object where a number is
    // needed, and an index that is not a number.
    for (const char* bad : {"upgrades.speed.priceSteps[1].step", "upgrades.sped.finalStep",
                            "upgrades.speed", "upgrades.speed.priceSteps[x]"})
        EXPECT_THROW(app::NumberAt(tuning, bad), std::runtime_error) << bad;
    // Changes come back in path order, not in the order they were made.
    const auto changes = app::TuningChanges(base, tuning);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].path, "maxDenomination");
    EXPECT_EQ(changes[1].path, "upgrades.speed.priceSteps[0].step");
    EXPECT_EQ(changes[1].before, "25");
    EXPECT_EQ(changes[1].after, "12.5");
    // below, step, finalStep and maxDenomination.
    EXPECT_EQ(app::NumericFields(base).size(), 4u);

    // A file's list replaces the shipped list whole; its other fields stay shipped.
    const auto dir = std::filesystem::temp_directory_path() / "mintpress-tuning-fields";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read back.
    std::ofstream(dir / "e.json")
        << R"({"upgrades": {"merge": {"priceSteps": [{"below": 9, "step": 1}]}}})";
    const auto effective = app::EffectiveTuning(dir / "e.json");
    EXPECT_EQ(effective["upgrades"]["merge"]["priceSteps"].size(), 1u);
    EXPECT_EQ(effective["upgrades"]["merge"]["startPrice"], 30);
    // The first band's two numbers, and the five bands the file leaves out.
    EXPECT_EQ(app::TuningChanges(app::EffectiveTuning(""), effective).size(), 7u);
    std::filesystem::remove_all(dir);
}

TEST(SimPlayersTest, BootstrapIntervalsAreSeededAndPairedBySeed) {
    // Each seed's own pace varies a lot; the change is the same 5 s for every seed.
    const std::vector<double> a = {100, 300, 200, 500, 150, 250, 400, 350};
    std::vector<double> b;
    for (double x : a)
        b.push_back(x - 5);
    // Every paired difference is -5, so every resample averages -5 and the interval shrinks to a
    // point.
    const auto paired = app::BootstrapDifference(a, b, true);
    EXPECT_NEAR(paired.estimate, -5, 1e-9);
    EXPECT_NEAR(paired.low, -5, 1e-9);
    EXPECT_NEAR(paired.high, -5, 1e-9);
    EXPECT_FALSE(paired.HoldsZero());
    // Unpaired, the spread between seeds hides it.
    const auto apart = app::BootstrapDifference(a, b, false);
    EXPECT_NEAR(apart.estimate, -5, 1e-9);
    EXPECT_TRUE(apart.HoldsZero());
    const auto again = app::BootstrapDifference(a, b, false);
    // Exact equality holds only because the resampling repeats the same random draws on each call.
    EXPECT_EQ(apart.low, again.low);
    EXPECT_EQ(apart.high, again.high);

    const auto mean = app::BootstrapMean(a);
    // 2250 / 8 = 281.25.
    EXPECT_NEAR(mean.estimate, 281.25, 1e-9);
    EXPECT_LT(mean.low, mean.estimate);
    EXPECT_GT(mean.high, mean.estimate);
    // A resample's mean cannot fall below the smallest value.
    EXPECT_GE(mean.low, 100);
    // With no data the interval is marked invalid and counts as holding zero, so it cannot pass
    // for a real difference.
    EXPECT_FALSE(app::BootstrapMean({}).valid);
    EXPECT_TRUE(app::BootstrapMean({}).HoldsZero());
}

// A run cut short with its player still playing tells nothing about the days after it.
TEST(SimPlayersTest, RetentionCountsACutShortRunOnlyUntilItEnded) {
    // `left` tells a player who quit at `days` from one still playing when the run ended.
    auto run = [](double days, bool left) {
        app::RunFigures r;
        r.calendarSeconds = days * 86400;
        r.churned = left;
        return r;
    };
    std::vector<app::RunFigures> runs = {run(0.5, true), run(1, false), run(2, true)};
    for (int i = 0; i < 7; ++i)
        runs.push_back(run(7, false));
    // Ten at risk, one leaves; the cut-short run drops out; one of the eight left leaves.
    const struct {
        // Day 1.5 gives 9/10. By day 2 the run that ended on day 1 no longer counts, leaving
        // eight, so the next departure multiplies by 7/8: 0.7875. Day 7 stays there, since the
        // seven long runs end with their players still playing.
        double day, kept;
    } cases[] = {{0.4, 1}, {1.5, 0.9}, {3, 0.9 * 7 / 8}, {7, 0.9 * 7 / 8}};
    for (const auto& c : cases)
        EXPECT_NEAR(app::RetentionOf(runs, c.day), c.kept, 1e-9) << c.day;
    // Every run but one cut short on day 1: day 3 cannot be told.
    EXPECT_TRUE(std::isnan(
        app::RetentionOf({run(0.5, true), run(1, false), run(1, false), run(1, false)}, 3)));
    // No runs at all gives 0, unlike the NaN for runs that end too early.
    EXPECT_EQ(app::RetentionOf({}, 1), 0);
}
