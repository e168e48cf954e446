/*
 * Checks what the attribution component sends: the token chosen for an event, its parameters in
 * order, and the ids that go with it. Each test calls senders on a fresh component and reads the
 * outcome from run, which keeps the sent events, the raw service calls and the log. Some senders
 * look up their token from the kind of event, while others take it from the caller. The reward
 * event carries no deduplication id, whereas a level start builds one from its name, the time and
 * its callback id.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "StdRegex.h"
#include "engine/GameObject.h"
#include "sdk/EventsTestSupport.h"
#include "sdk/attribution/BrevaltAttributionEvents.h"

using Brevalt::SDK::AdAction;
using Brevalt::SDK::AdType;
using Brevalt::SDK::BrevaltAttributionEvents;
using eventstest::Parameters;
using eventstest::Token;
using Pairs = std::vector<std::pair<std::string, std::string>>;

namespace {

// Whole seconds since the Unix epoch, with the fraction cut off, to match the precision of the
// time inside a deduplication id.
int64_t NowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Lower-case hexadecimal in groups of 8, 4, 4, 4 and 12. It is used with regex_match, which needs
// the whole string to fit, so braces, capitals or extra text fail.
const std::regex GUID_FORM("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

class AttributionEventsTest : public ::testing::Test {
  protected:
    AttributionEventsTest()
        : events(engine::GameObject::Create("Events")->AddComponent<BrevaltAttributionEvents>()) {}

    // Members are initialised in the order they are declared. This must stay above events, whose
    // initialiser creates a game object and so needs the world to be there.
    eventstest::EventsWorld run;
    BrevaltAttributionEvents* events;
};

}  // namespace

TEST_F(AttributionEventsTest, ARewardSendsTheWatchedTokenWithItsParametersAndNoDeduplication) {
    events->SendAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "SimNetwork",
                        "interstitial_window", 0);
    const auto sent = run.AttributionEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].token, Token("REWARDED_WATCHED"));
    // Comparing vectors of pairs checks order as well as content. The network name goes out twice,
    // as name and as ad_provider, and a duration of 0 is sent, not left out.
    EXPECT_EQ(Parameters(sent[0]), (Pairs{{"name", "SimNetwork"},
                                          {"ad_provider", "SimNetwork"},
                                          {"ad_reason", "interstitial_window"},
                                          {"duration", "0"}}));
    // Leaving out the deduplication id doesn't affect the callback id, which is still generated.
    EXPECT_FALSE(sent[0].deduplicationId.has_value());
    ASSERT_TRUE(sent[0].callbackId.has_value());
    EXPECT_TRUE(std::regex_match(*sent[0].callbackId, GUID_FORM)) << *sent[0].callbackId;
    // The service reports the call with the parameters as ordered pairs.
    const auto calls = run.calls.Calls("attribution", "trackEvent");
    ASSERT_EQ(calls.size(), 1u);
    // Two plain strings in braces make a JSON array, not an object, which is the form of one
    // ordered pair. Index 1 is the second pair sent.
    EXPECT_EQ(calls[0].args["partnerParameters"][1], nlohmann::json({"ad_provider", "SimNetwork"}));
    EXPECT_TRUE(calls[0].args["deduplicationId"].is_null());
}

TEST_F(AttributionEventsTest, OnlyClicksAndRewardsOfTheirAdTypesHaveATokenAndNothingElseIsLogged) {
    struct Case {
        AdAction action;
        AdType type;
        const char* token;  // null: no event
    };
    // Action and type have to fit together: a click has a token for interstitial and rewarded ads
    // but not for banners, and a received reward has one for rewarded video but not for
    // interstitials.
    const Case cases[] = {
        {AdAction::Clicked, AdType::Interstitial, "INTERSTITIAL_CLICKED"},
        {AdAction::Clicked, AdType::RewardedVideo, "REWARDED_CLICKED"},
        {AdAction::RewardReceived, AdType::RewardedVideo, "REWARDED_WATCHED"},
        {AdAction::Show, AdType::Interstitial, nullptr},
        {AdAction::Show, AdType::RewardedVideo, nullptr},
        {AdAction::Clicked, AdType::Banner, nullptr},
        {AdAction::RewardReceived, AdType::Interstitial, nullptr},
        {AdAction::FailedShow, AdType::RewardedVideo, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Brevalt::SDK::AdActionName(c.action) + " " + Brevalt::SDK::AdTypeName(c.type));
        // The record grows over the whole loop, so each case is measured against the count just
        // before it.
        const size_t before = run.AttributionEvents().size();
        events->SendAdEvent(c.action, c.type, "net", "reason", 12);
        const auto sent = run.AttributionEvents();
        if (!c.token) {
            EXPECT_EQ(sent.size(), before);
            continue;
        }
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().token, Token(c.token));
        EXPECT_EQ(Parameters(sent.back()).back(),
                  (std::pair<std::string, std::string>{"duration", "12"}));
    }
    // Combinations without a token are dropped silently, and those with one log nothing either.
    EXPECT_TRUE(run.log.Texts().empty());
}

TEST_F(AttributionEventsTest, ALevelStartIsDeduplicatedByNameUnixSecondsAndItsCallbackGuid) {
    // The clock is read on both sides of the call. The second inside the id must lie between the
    // two readings, which holds even if the clock ticks over during the call.
    const int64_t before = NowSeconds();
    events->LevelStarted("3");
    const int64_t after = NowSeconds();
    const auto sent = run.AttributionEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].token, Token("LEVEL_STARTED"));
    EXPECT_EQ(Parameters(sent[0]), (Pairs{{"name", "level_started"}, {"level_name", "3"}}));

    std::smatch parts;
    // A missing id then fails the match below with a readable message, where reading the optional
    // directly would throw. The string also has to be a named variable, because the match results
    // point into it.
    const std::string dedup = sent[0].deduplicationId.value_or("");
    // The first group takes the digits and the second everything after the next underscore, so
    // level_started_1700000000_abc would split into 1700000000 and abc.
    ASSERT_TRUE(std::regex_match(dedup, parts, std::regex("level_started_([0-9]+)_(.*)"))) << dedup;
    const int64_t seconds = std::stoll(parts[1]);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    // The tail of the deduplication id is the callback id of the same event, which ties the two
    // together.
    EXPECT_EQ(parts[2], sent[0].callbackId.value_or(""));
}

TEST_F(AttributionEventsTest, EventsOfTheSameNameAndSecondStillGetDifferentIds) {
    // Two identical calls in a row normally fall within the same second, so name and time can't
    // tell them apart; the generated id has to.
    events->LevelCompleted("4");
    events->LevelCompleted("4");
    const auto sent = run.AttributionEvents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].token, Token("LEVEL_COMPLETED"));
    EXPECT_EQ(Parameters(sent[0]), (Pairs{{"name", "level_completed"}, {"level_name", "4"}}));
    EXPECT_NE(sent[0].callbackId, sent[1].callbackId);
    EXPECT_NE(sent[0].deduplicationId, sent[1].deduplicationId);
}

TEST_F(AttributionEventsTest, ALifetimeValueEventLogsItsValuesAndOrdersCountsBeforeTime) {
    // Both 61.25 and 0.125 have exact binary forms, so the text expected below doesn't depend on
    // how a rounded value would be printed.
    events->LevelCompletedLtv("7", "abc123", 61.25f, 2, 5, 0.125);
    ASSERT_EQ(run.log.Texts().size(), 1u);
    EXPECT_EQ(run.log.Texts()[0],
              "[BrevaltSDK:BrevaltAttributionEvents] LevelCompletedLtv: Sending level completed "
              "LTV event: levelName:7 | completionTime:61.25 | rewardedCount:2 | "
              "interstitialCount:5 | revenue:0.125");
    const auto sent = run.AttributionEvents();
    ASSERT_EQ(sent.size(), 1u);
    // This token is passed through from the caller unchanged, without the lookup that level starts
    // and completions use.
    EXPECT_EQ(sent[0].token, "abc123");
    // The call gives the rewarded count first and the interstitial count second, but they are sent
    // the other way round. The different values 2 and 5 would expose a swap.
    EXPECT_EQ(Parameters(sent[0]), (Pairs{{"name", "level_completed"},
                                          {"level_name", "7"},
                                          {"interstitial_count", "5"},
                                          {"rewarded_count", "2"},
                                          {"completion_time", "61.25"},
                                          {"total_revenue", "0.125"}}));
    EXPECT_TRUE(sent[0].deduplicationId->starts_with("level_completed_"));
}

TEST_F(AttributionEventsTest, MilestoneThemeAndFirstActivationEventsCarryTheirNames) {
    events->AdImpressionsInterval("int010", 10, 0.75);
    // The theme name comes before the token here, while AdImpressionsInterval takes its token
    // first. Both are strings, so arguments in the wrong order would still compile.
    events->LevelCompletedTheme("space", "thm001");
    events->SendFirstActivationEvent("act001");
    const auto sent = run.AttributionEvents();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].token, "int010");
    // The interval becomes part of the name and is not a parameter of its own: 10 gives
    // ad_impressions_interval_10.
    EXPECT_EQ(Parameters(sent[0]),
              (Pairs{{"name", "ad_impressions_interval_10"}, {"revenue", "0.75"}}));
    EXPECT_TRUE(sent[0].deduplicationId->starts_with("ad_impressions_interval_10_"));
    EXPECT_EQ(Parameters(sent[1]), (Pairs{{"name", "theme_event"}, {"theme_name", "space"}}));
    EXPECT_EQ(Parameters(sent[2]), (Pairs{{"name", "level_complete_0"}}));
    // Comparing the whole log shows that the other two calls write nothing.
    EXPECT_EQ(run.log.Texts(), std::vector<std::string>{
                                   "[BrevaltSDK:BrevaltAttributionEvents] "
                                   "SendFirstActivationEvent: Sending first activation event."});
}

TEST_F(AttributionEventsTest, DataEventsNeedATokenAndAddTheirMapInOrder) {
    events->SendData("", "purchase", BrevaltAttributionEvents::PartnerParameters{{"k", "v"}});
    EXPECT_TRUE(run.AttributionEvents().empty());
    ASSERT_EQ(run.log.Lines().size(), 1u);
    EXPECT_EQ(run.log.Lines()[0].level, engine::LogLevel::Warning);
    // This message has no class prefix, unlike the other lines checked here, so a search by prefix
    // would miss it.
    EXPECT_EQ(run.log.Lines()[0].text, "Token is empty. Cannot send data event.");

    // Without a map the event is still sent, with its name as the sole parameter.
    events->SendData("dat001", "purchase", std::nullopt);
    // The keys are deliberately out of alphabetical order, so storing them in a sorted container
    // would fail the check below.
    events->SendData("dat001", "purchase",
                     BrevaltAttributionEvents::PartnerParameters{{"zeta", "1"}, {"alpha", "2"}});
    const auto sent = run.AttributionEvents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Parameters(sent[0]), (Pairs{{"name", "purchase"}}));
    EXPECT_EQ(Parameters(sent[1]), (Pairs{{"name", "purchase"}, {"zeta", "1"}, {"alpha", "2"}}));
    EXPECT_TRUE(sent[1].deduplicationId->starts_with("purchase_"));
}
