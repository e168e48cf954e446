/*
 * Checks the manager that sends a milestone event after every ten ad impressions, carrying the
 * revenue gained since the previous milestone. A test may first store an earlier milestone in the
 * in-memory preferences; Started then creates the manager, which loads it, and UpdateIntervals is
 * fed running totals. Results are read from the simulated services, the log and the stored values.
 * StoreMilestone has to come before Started, because loading happens when the manager starts.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "sdk/EventsTestSupport.h"
#include "sdk/ads/AdImpressionIntervalsManager.h"
#include "sdk/events/BrevaltSDKEventsManager.h"

using BrevaltSDK::Ads::AdImpressionIntervalsManager;
using eventstest::Parameters;
using Pairs = std::vector<std::pair<std::string, std::string>>;

namespace {

// Both keys end in the interval they belong to, here 10 impressions.
constexpr char16_t IMPRESSIONS_KEY[] = u"LastIntervalImpressionsPrev_10";
constexpr char16_t REVENUE_KEY[] = u"LastIntervalRevenuePrev_10";
constexpr const char* LINE = "[BrevaltSDK:AdImpressionIntervalsManager] ";

std::string Stored(const char16_t* key) {
    // The fallback text separates a key that was never written from a stored value.
    return engine::ToUtf8(engine::PlatformPrefs::GetString(key, u"<absent>"));
}

class ImpressionIntervalsTest : public ::testing::Test {
  protected:
    ImpressionIntervalsTest() {
        auto* events = engine::GameObject::Create("BrevaltSDKEventsManager");
        // The milestones go out through this manager. Without its attribution component no
        // attribution event would arrive and Milestones() would stay empty.
        events->AddComponent<Brevalt::SDK::BrevaltSDKEventsManager>()->attributionEvents =
            events->AddComponent<Brevalt::SDK::BrevaltAttributionEvents>();
    }

    // The milestones stored by an earlier run.
    static void StoreMilestone(const char* impressions, const char* revenue) {
        // Both values are kept as text, which lets the tests below store something that is not a
        // number.
        engine::PlatformPrefs::SetString(IMPRESSIONS_KEY, engine::FromUtf8(impressions));
        engine::PlatformPrefs::SetString(REVENUE_KEY, engine::FromUtf8(revenue));
    }

    // A started manager, as the collector finds it.
    AdImpressionIntervalsManager* Started() {
        auto* manager =
            engine::GameObject::Create("Intervals")->AddComponent<AdImpressionIntervalsManager>();
        // The first frame runs the manager's start, which loads the stored milestone; before that
        // it has no interval data.
        run.Frames(1);
        return manager;
    }

    std::vector<std::string> Milestones() {
        std::vector<std::string> out;
        // Relies on the parameter order, name first and revenue second; at() throws if an event
        // has no revenue.
        for (const auto& e : run.AttributionEvents())
            out.push_back(Parameters(e).at(1).second);  // the revenue parameter
        return out;
    }

    eventstest::EventsWorld run;
};

}  // namespace

TEST_F(ImpressionIntervalsTest, TheTenthImpressionSendsOneMilestoneWithAllRevenueSoFar) {
    auto* intervals = Started();
    // With nothing stored, the interval is still set up, but the lines about loaded impressions
    // and revenue are missing.
    EXPECT_EQ(run.log.Texts(),
              (std::vector<std::string>{
                  std::string(LINE) + "LoadImpressionIntervalData: Loading Interval Data",
                  std::string(LINE) + "LoadImpressionIntervalData: Loading Interval 10",
                  std::string(LINE) + "LoadImpressionIntervalData: Loaded Interval 10",
                  std::string(LINE) + "LoadImpressionIntervalData: Loaded Interval Data"}));
    run.log.Clear();

    // The previous total is 0, so the differences run from 1 to 9 and stay below the interval.
    // Each call logs one line, the last of them at index 8.
    for (int total = 1; total <= 9; ++total)
        intervals->UpdateIntervals(total, total * 0.01);
    ASSERT_EQ(run.log.Texts().size(), 9u);
    EXPECT_EQ(run.log.Texts()[8],
              std::string(LINE) +
                  "SendAdImpressionsIntervalEvent: No need to send Ad Impressions Interval Event: "
                  "10, Previous Impressions: 0, Current Impressions: 9, Impressions Difference: 9");
    EXPECT_TRUE(run.AttributionEvents().empty());
    // Nothing is written before a milestone is sent, so the previous total is still 0 for the next
    // call.
    EXPECT_FALSE(engine::PlatformPrefs::HasKey(IMPRESSIONS_KEY));

    intervals->UpdateIntervals(10, 0.1);
    const auto sent = run.AttributionEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].token, eventstest::Token("AD_IMPRESSIONS_INTERVAL_10"));
    // No revenue was recorded before, so the event carries the full 0.1.
    EXPECT_EQ(Parameters(sent[0]),
              (Pairs{{"name", "ad_impressions_interval_10"}, {"revenue", "0.1"}}));
    EXPECT_EQ(run.AnalyticsEvents().at(0)["id"], "Ad_Impressions:Intervals:10");
    EXPECT_TRUE(run.log.Contains(
        std::string(LINE) +
        "SendAdImpressionsIntervalEvent: Sending Ad Impressions Interval Event: 10, Previous "
        "Impressions: 0, Current Impressions: 10, Impressions Difference: 10"));
    EXPECT_EQ(Stored(IMPRESSIONS_KEY), "10");
    EXPECT_EQ(Stored(REVENUE_KEY), "0.1");
}

TEST_F(ImpressionIntervalsTest, AfterARestartTheMilestoneCarriesOnlyTheRevenueSinceTheLastOne) {
    StoreMilestone("10", "0.5");
    auto* intervals = Started();
    EXPECT_TRUE(run.log.Contains(std::string(LINE) +
                                 "LoadImpressionIntervalData: Loading impressions (10) for "
                                 "interval 10"));
    EXPECT_TRUE(run.log.Contains(std::string(LINE) +
                                 "LoadImpressionIntervalData: Loading revenue (0.5) for "
                                 "interval 10"));
    // Traced from 10 impressions and 0.5 revenue: 19 is a difference of 9 and sends nothing; 20 is
    // a difference of 10 and sends 1.25 - 0.5 = 0.75; 30 is compared with 20 and sends 2.0 - 1.25
    // = 0.75.
    intervals->UpdateIntervals(19, 1.0);
    intervals->UpdateIntervals(20, 1.25);
    intervals->UpdateIntervals(30, 2.0);
    EXPECT_EQ(Milestones(), (std::vector<std::string>{"0.75", "0.75"}));
    EXPECT_EQ(Stored(IMPRESSIONS_KEY), "30");
    // The running total is stored, not the 0.75 that was sent, so that the next difference starts
    // from it.
    EXPECT_EQ(Stored(REVENUE_KEY), "2");
}

TEST_F(ImpressionIntervalsTest, AMilestonePassedWithoutBeingHitStopsTheInterval) {
    StoreMilestone("10", "0.5");
    auto* intervals = Started();
    // The difference has to be exactly 10. From the stored 10 these totals give 15, 20, 25, 30 and
    // 90, and multiples of 10 do not count either. As nothing is sent, the previous total stays at
    // 10 and the difference only grows.
    for (int total : {25, 30, 35, 40, 100})
        intervals->UpdateIntervals(total, 3.0);
    EXPECT_TRUE(run.AttributionEvents().empty());
    EXPECT_TRUE(run.AnalyticsEvents().empty());
    EXPECT_TRUE(run.log.Contains(std::string(LINE) +
                                 "SendAdImpressionsIntervalEvent: No need to send Ad Impressions "
                                 "Interval Event: 10, Previous Impressions: 10, Current "
                                 "Impressions: 25, Impressions Difference: 15"));
    EXPECT_EQ(Stored(IMPRESSIONS_KEY), "10");
}

TEST_F(ImpressionIntervalsTest, AStoredTotalThatIsNoNumberLeavesTheIntervalWithoutData) {
    StoreMilestone("ten", "0.5");
    auto* intervals = Started();
    EXPECT_FALSE(
        run.log.Contains(std::string(LINE) + "LoadImpressionIntervalData: Loaded Interval 10"));
    EXPECT_TRUE(run.log.Contains(engine::LogLevel::Error,
                                 "AdImpressionIntervalsManager.Start: Input string 'ten' was not "
                                 "in a correct format."));
    // Drops the loading lines, so the two lines counted below can only come from the two updates.
    run.log.Clear();
    // If the unreadable total were taken as 0, this call would be a difference of 10 and send a
    // milestone, so the missing event shows that there is no such fallback.
    intervals->UpdateIntervals(10, 1.0);
    intervals->UpdateIntervals(20, 2.0);
    EXPECT_TRUE(run.AttributionEvents().empty());
    ASSERT_EQ(run.log.Lines().size(), 2u);
    EXPECT_EQ(run.log.Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(run.log.Lines()[0].text,
              std::string(LINE) + "SendAdImpressionsIntervalEvent: No data found for interval 10");
}

TEST_F(ImpressionIntervalsTest, AStoredRevenueThatIsNoNumberStopsLoadingAfterTheImpressions) {
    StoreMilestone("10", "half");
    auto* intervals = Started();
    EXPECT_TRUE(run.log.Contains(std::string(LINE) +
                                 "LoadImpressionIntervalData: Loading impressions (10) for "
                                 "interval 10"));
    EXPECT_TRUE(run.log.Contains(engine::LogLevel::Error,
                                 "AdImpressionIntervalsManager.Start: Input string 'half' was not "
                                 "in a correct format."));
    // The failed conversion ends the whole loading, so its closing line is missing as well.
    EXPECT_FALSE(run.log.Contains(std::string(LINE) + "LoadImpressionIntervalData: Loaded Interval "
                                                      "Data"));
    // From the 10 impressions already read, 20 would be a milestone. The interval gets its data
    // only when both values could be read.
    intervals->UpdateIntervals(20, 2.0);
    EXPECT_TRUE(run.AttributionEvents().empty()) << "the interval has no data";
}
