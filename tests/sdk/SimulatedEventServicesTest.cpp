/*
 * Checks the simulated attribution and analytics services that the other event tests build on. An
 * event takes three ways: it is appended to the service's outbox file, reported to the call log,
 * and kept in a bounded history. Remote values come from the installed device's profile and become
 * readable after Initialize and the profile's delay, or when the test announces them. The device,
 * the outbox and the call log are shared across the process, so each test installs or opens what
 * it needs before it uses a service. Notifications are delivered by stepping frames.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/EventsTestSupport.h"
#include "services/RecentHistory.h"
#include "services/ServiceCallLog.h"
#include "services/ServiceOutbox.h"

using services::AttributionEvent;
using services::SimulatedAnalyticsService;
using services::SimulatedAttributionService;

namespace {

// Every line must be a complete JSON document: parse throws on a broken one, which fails the test.
// A file that does not exist gives an empty list, which the size checks then catch.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// A device whose remote configuration holds the given values and arrives after `delay`.
void InstallDevice(std::map<std::string, std::string> values, float delay) {
    services::DeviceProfile profile;
    profile.analytics.remoteConfig = std::move(values);
    profile.analytics.remoteConfigDelay = delay;
    services::SimulatedDevice::Install(std::make_shared<services::SimulatedDevice>(profile));
}

class OutboxTest : public ::testing::Test {
  protected:
    // The process id keeps test processes running side by side out of each other's folder. Events
    // are appended to their files, so leftovers under a reused id are deleted before the outbox
    // opens, or they would add lines to the counts.
    OutboxTest()
        : folder(std::filesystem::temp_directory_path() /
                 ("mintpress-outbox-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder);
        services::ServiceOutbox::Open(folder);
    }
    // The outbox is closed before its folder is deleted, so no file in it is still being written.
    ~OutboxTest() override {
        services::ServiceOutbox::Close();
        std::filesystem::remove_all(folder);
    }

    eventstest::EventsWorld run;
    std::filesystem::path folder;
};

}  // namespace

TEST_F(OutboxTest, EveryEventIsAppendedAsOneJsonLineAndReportedAsACall) {
    AttributionEvent event(std::string("abc123"));
    event.SetCallbackId("id-1");
    event.AddPartnerParameter("name", "level_started");
    // A parameter without a value is not dropped; it must show up in the file as null.
    event.AddPartnerParameter("level_name", std::nullopt);
    services::AttributionService::Current().TrackEvent(event);
    services::AttributionAdRevenue revenue(services::ATTRIBUTION_AD_REVENUE_SOURCE_MEDIATION);
    revenue.SetRevenue(0.01, "USD");
    revenue.network = "SimNetwork";
    services::AttributionService::Current().TrackAdRevenue(revenue);
    services::AnalyticsService::Current().NewDesignEvent(std::string("Ad_Impressions:Intervals:10"),
                                                         0.5f);

    const auto attribution = ReadLines(folder / "attribution.jsonl");
    // The revenue report goes into the same file as the event, in call order, while analytics has
    // a file of its own.
    ASSERT_EQ(attribution.size(), 2u);
    // Parameters are written as an array of pairs, which keeps the order in which they were added.
    // The deduplication id was never set and still appears, as null.
    EXPECT_EQ(attribution[0],
              (nlohmann::json{
                  {"op", "trackEvent"},
                  {"token", "abc123"},
                  {"callbackId", "id-1"},
                  {"deduplicationId", nullptr},
                  {"partnerParameters",
                   nlohmann::json::array({nlohmann::json::array({"name", "level_started"}),
                                          nlohmann::json::array({"level_name", nullptr})})}}));
    EXPECT_EQ(attribution[1]["op"], "trackAdRevenue");
    EXPECT_EQ(attribution[1]["currency"], "USD");
    EXPECT_EQ(attribution[1]["network"], "SimNetwork");
    const auto analytics = ReadLines(folder / "analytics.jsonl");
    ASSERT_EQ(analytics.size(), 1u);
    // 0.5 has an exact float form, so it can be compared without a tolerance.
    EXPECT_EQ(analytics[0],
              (nlohmann::json{
                  {"op", "designEvent"}, {"id", "Ad_Impressions:Intervals:10"}, {"value", 0.5}}));

    ASSERT_EQ(run.calls.Calls("attribution", "trackEvent").size(), 1u);
    EXPECT_EQ(run.calls.Calls("attribution", "trackEvent")[0].args["token"], "abc123");
    EXPECT_EQ(run.calls.Calls("analytics", "designEvent").size(), 1u);
}

// A day of play sends thousands of events: the services keep the latest ones, in order,
// instead of every one since the start.
TEST(SimulatedEventServicesTest, AListenerEndedDuringAnEventHearsNoMore) {
    std::vector<std::string> first, second;
    engine::Subscription later;
    // Registered first, so it hears "a" first and ends the other subscription in the middle of the
    // delivery. The second listener was subscribed when the event began and still must not be
    // called. The variable it resets is declared earlier because the lambda captures it by
    // reference.
    engine::Subscription earlier = services::ServiceCallLog::AddListener([&](const auto& e) {
        first.push_back(e.op);
        later.Reset();
    });
    later = services::ServiceCallLog::AddListener([&](const auto& e) { second.push_back(e.op); });
    services::ServiceCallLog::Call("analytics", "a");
    earlier.Reset();
    // Both subscriptions have ended by now, so "b" must reach neither list.
    services::ServiceCallLog::Call("analytics", "b");
    EXPECT_EQ(first, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(second.empty());
}

TEST(SimulatedEventServicesTest, ALongSessionKeepsOnlyTheMostRecentEventsInOrder) {
    eventstest::EventsWorld run;
    // Has to be well above RECENT_EVENTS_KEPT, or nothing would be dropped and the bounds below
    // could not hold.
    const int sent = 5000;
    for (int i = 0; i < sent; ++i) {
        services::AttributionService::Current().TrackEvent(AttributionEvent(std::to_string(i)));
        services::AttributionAdRevenue revenue(services::ATTRIBUTION_AD_REVENUE_SOURCE_MEDIATION);
        revenue.SetRevenue(i, "USD");
        services::AttributionService::Current().TrackAdRevenue(revenue);
        services::AnalyticsService::Current().NewDesignEvent(std::string("e"),
                                                             static_cast<float>(i));
    }
    const auto& attribution = SimulatedAttributionService::Current()->events();
    const auto& revenues = SimulatedAttributionService::Current()->adRevenues();
    const auto& analytics = SimulatedAnalyticsService::Current()->events();
    for (size_t kept : {attribution.size(), revenues.size(), analytics.size()}) {
        // The size may lie anywhere from the limit to just under twice the limit, which leaves
        // room for dropping old entries in batches instead of one at a time.
        EXPECT_GE(kept, services::RECENT_EVENTS_KEPT);
        EXPECT_LT(kept, 2 * services::RECENT_EVENTS_KEPT);
    }
    // Tokens are the running numbers, so the size tells which one comes first. With 1500 kept, for
    // example, the list must run from 3500 to 4999 without a gap.
    const int firstKept = sent - static_cast<int>(attribution.size());
    for (size_t i = 0; i < attribution.size(); ++i)
        ASSERT_EQ(attribution[i].token, std::to_string(firstKept + static_cast<int>(i)));
    EXPECT_EQ(revenues.back().revenue, sent - 1);
    EXPECT_EQ(analytics.back()["value"], sent - 1);
    EXPECT_EQ(analytics.front()["value"], sent - static_cast<int>(analytics.size()));
}

TEST(RemoteConfigServiceTest, ValuesArriveTheProfilesDelayAfterInitializeWithBothNotifications) {
    eventstest::EventsWorld run;
    InstallDevice({{"int_interval", "45"}}, 1.0f);
    auto& analytics = services::AnalyticsService::Current();
    int ready = 0, updated = 0;
    analytics.onRemoteConfigsReady.AddListener([&] { ++ready; });
    analytics.onRemoteConfigsUpdated.AddListener([&] { ++updated; });

    // Frames before Initialize do not count towards the delay. After it, 50 frames are too few and
    // 70 are enough.
    run.Frames(120);
    EXPECT_FALSE(analytics.IsRemoteConfigsReady()) << "nothing arrives before the start";
    analytics.Initialize();
    run.Frames(50);
    EXPECT_FALSE(analytics.IsRemoteConfigsReady());
    // The profile already holds this value, but a lookup finds nothing until the values have
    // arrived.
    EXPECT_EQ(analytics.GetRemoteConfigsValueAsString("int_interval"), std::nullopt);
    run.Frames(20);
    EXPECT_TRUE(analytics.IsRemoteConfigsReady());
    EXPECT_EQ(analytics.GetRemoteConfigsValueAsString("int_interval"), "45");
    EXPECT_EQ(analytics.GetRemoteConfigsValueAsString("unknown"), std::nullopt);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(run.calls.Notifications("analytics", "remoteConfigsReady").size(), 1u);
    // The first recorded lookup is the one made before arrival, so failed lookups are recorded
    // too.
    EXPECT_EQ(run.calls.Calls("analytics", "getRemoteConfigsValue")[0].args,
              (nlohmann::json{{"key", "int_interval"}}));

    // The runner's controls: a value takes effect at once, an update is delivered next frame.
    SimulatedAnalyticsService::Current()->SetRemoteConfigValue("int_interval", "90");
    // No frame has run since the value was set, so the change does not wait for an announcement.
    EXPECT_EQ(analytics.GetRemoteConfigsValueAsString("int_interval"), "90");
    SimulatedAnalyticsService::Current()->AnnounceUpdate();
    SimulatedAnalyticsService::Current()->AnnounceReady();
    // Still the count from the first arrival, because the announcement waits for the next frame.
    EXPECT_EQ(updated, 1);
    run.Frames(1);
    EXPECT_EQ(updated, 2);
    EXPECT_EQ(ready, 1) << "readiness is announced once";
}

TEST(RemoteConfigServiceTest, ANegativeDelayNeverDeliversUntilTheRunnerAnnouncesIt) {
    eventstest::EventsWorld run;
    InstallDevice({{"use_auto_int", "true"}}, -1.0f);
    auto& analytics = services::AnalyticsService::Current();
    int ready = 0, updated = 0;
    analytics.onRemoteConfigsReady.AddListener([&] { ++ready; });
    analytics.onRemoteConfigsUpdated.AddListener([&] { ++updated; });
    analytics.Initialize();
    // Far more frames than the 70 that were enough with a delay of one second.
    run.Frames(600);
    EXPECT_FALSE(analytics.IsRemoteConfigsReady());

    SimulatedAnalyticsService::Current()->AnnounceReady();
    run.Frames(1);
    EXPECT_TRUE(analytics.IsRemoteConfigsReady());
    EXPECT_EQ(analytics.GetRemoteConfigsValueAsString("use_auto_int"), "true");
    EXPECT_EQ(ready, 1);
    // Announcing readiness by hand raises just that notification, whereas the timed arrival raises
    // both.
    EXPECT_EQ(updated, 0);
}
