/*
 * Checks how the events manager spreads one send call over the analytics and the attribution
 * service. The fixture builds a fresh world with simulated services, adds a manager and attaches
 * its attribution component by hand; a test then calls send operations and reads back what each
 * service received. Two flags on the manager switch the two sides independently. The last tests
 * cover the single instance: a duplicate in a later scene, and a manager made on demand, which has
 * no attribution component.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "sdk/EventsTestSupport.h"
#include "sdk/events/BrevaltSDKEventsManager.h"

using Brevalt::SDK::AdAction;
using Brevalt::SDK::AdType;
using Brevalt::SDK::BrevaltAttributionEvents;
using Brevalt::SDK::BrevaltSDKEventsManager;
using eventstest::Parameters;
using eventstest::Token;
using Pairs = std::vector<std::pair<std::string, std::string>>;

namespace {

class EventsManagerTest : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the world and its services exist by the time
    // the object is created.
    EventsManagerTest() {
        auto* object = engine::GameObject::Create("BrevaltSDKEventsManager");
        manager = object->AddComponent<BrevaltSDKEventsManager>();
        manager->attributionEvents = object->AddComponent<BrevaltAttributionEvents>();
    }

    // Every send operation once, with values that would produce events on both sides.
    void SendEverything() {
        // The order of these calls matters: EachOperationReachesItsServicesWithItsValues finds the
        // received events by their position.
        manager->SendAdEvents(AdAction::Clicked, AdType::RewardedVideo, "net", "why", 0);
        manager->SendDataEvents("dat001", "purchase", std::nullopt);
        manager->SendLevelStartEvents("1");
        manager->SendLevelCompleteEvents("1");
        manager->SendLevelCompleteLtvEvent("1", "ltv001", 1, 2, 3, 4);
        manager->SendLevelCompleteThemeEvent("space", "thm001");
        manager->SendFirstActivationEvent("act001");
        manager->SendAdImpressionsIntervalEvent("int010", 10, 0.5);
        manager->SendLevelFailEvents("1");
    }

    eventstest::EventsWorld run;
    BrevaltSDKEventsManager* manager = nullptr;
};

}  // namespace

TEST_F(EventsManagerTest, AnAdShowGoesToAnalyticsOnlyWithItsLogLine) {
    manager->SendAdEvents(AdAction::Show, AdType::Interstitial, "SimNetwork", "auto_int", 0);
    EXPECT_EQ(run.log.Texts(),
              std::vector<std::string>{"BrevaltSDK Sending Statlume ad event: Show Interstitial "
                                       "SimNetwork auto_int 0"});
    const auto analytics = run.AnalyticsEvents();
    ASSERT_EQ(analytics.size(), 1u);
    // Comparing the whole object means that an extra or missing field fails as well as a wrong
    // value.
    EXPECT_EQ(analytics[0], (nlohmann::json{{"op", "adEvent"},
                                            {"action", "Show"},
                                            {"type", "Interstitial"},
                                            {"sdkName", "SimNetwork"},
                                            {"placement", "auto_int"},
                                            {"duration", 0}}));
    // Attribution is switched on here, so it is the Show action itself that has no attribution
    // event; a click on the same ad type does send one.
    EXPECT_TRUE(run.AttributionEvents().empty());
}

TEST_F(EventsManagerTest, EveryAdActionAndTypeReachesAnalyticsUnderItsOwnName) {
    // Pairs every action with a type (and the other way round), so each member of both
    // enumerations is sent once, plus numbers outside them, which go through unchanged.
    struct Case {
        AdAction action;
        AdType type;
        std::string logged;  // the two names in the log line
        std::string actionSent, typeSent;
    };
    std::vector<Case> cases;
    // The types drive the loop and the action index wraps round. With five types and three
    // actions, for example, the actions would go 0, 1, 2, 0, 1. Each action is covered only while
    // there are at least as many types as actions.
    for (size_t i = 0; i < Brevalt::SDK::AD_TYPE_NAMES.size(); ++i) {
        const auto& action =
            Brevalt::SDK::AD_ACTION_NAMES[i % Brevalt::SDK::AD_ACTION_NAMES.size()];
        const auto& type = Brevalt::SDK::AD_TYPE_NAMES[i];
        cases.push_back({action.value, type.value, std::string(action.name) + " " + type.name,
                         action.name, type.name});
    }
    // For values outside the enumerations the two outputs differ: the log line shows the plain
    // numbers, while the service receives "Undefined" for both.
    cases.push_back(
        {static_cast<AdAction>(9), static_cast<AdType>(-1), "9 -1", "Undefined", "Undefined"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        run.log.Clear();
        run.calls.Clear();
        manager->SendAdEvents(c.action, c.type, "net", "why", 0);
        EXPECT_EQ(run.log.Texts(),
                  std::vector<std::string>{"BrevaltSDK Sending Statlume ad event: " + c.logged +
                                           " net why 0"});
        const auto sent = run.calls.Calls("analytics", "adEvent");
        ASSERT_EQ(sent.size(), 1u);
        // Reading with a default turns a missing field into an ordinary failed comparison instead
        // of an exception.
        EXPECT_EQ(sent[0].args.value("action", ""), c.actionSent);
        EXPECT_EQ(sent[0].args.value("type", ""), c.typeSent);
    }
}

TEST_F(EventsManagerTest, WithAnalyticsOffAClickReachesOnlyTheAttributionService) {
    manager->sendAnalyticsEvents = false;
    manager->SendAdEvents(AdAction::Clicked, AdType::Interstitial, "SimNetwork", "auto_int", 0);
    // The log line belongs to the analytics side, so it disappears together with the analytics
    // event.
    EXPECT_TRUE(run.log.Texts().empty());
    EXPECT_TRUE(run.AnalyticsEvents().empty());
    const auto sent = run.AttributionEvents();
    ASSERT_EQ(sent.size(), 1u);
    // The token is chosen by the ad type that was clicked, not by the network or the placement.
    EXPECT_EQ(sent[0].token, Token("INTERSTITIAL_CLICKED"));
}

TEST_F(EventsManagerTest, EachOperationReachesItsServicesWithItsValues) {
    SendEverything();
    const auto analytics = run.AnalyticsEvents();
    // Nine operations give six analytics events, because level start, level completion and the LTV
    // completion send none.
    ASSERT_EQ(analytics.size(), 6u);
    EXPECT_EQ(analytics[0]["op"], "adEvent");
    EXPECT_EQ(analytics[0]["action"], "Clicked");
    EXPECT_EQ(analytics[1], (nlohmann::json{{"op", "designEvent"}, {"id", "purchase"}}));
    EXPECT_EQ(analytics[2], (nlohmann::json{{"op", "progressionEvent"},
                                            {"status", "Complete"},
                                            {"parts", {"theme", "space"}}}));
    // Comes from the first activation call; its token act001 does not appear on the analytics
    // side.
    EXPECT_EQ(analytics[3], (nlohmann::json{{"op", "progressionEvent"},
                                            {"status", "Complete"},
                                            {"parts", {"level_complete_0"}}}));
    // The value 0.5 is exact both as float and as double, so no rounding disturbs the comparison.
    EXPECT_EQ(analytics[4],
              (nlohmann::json{
                  {"op", "designEvent"}, {"id", "Ad_Impressions:Intervals:10"}, {"value", 0.5f}}));
    EXPECT_EQ(analytics[5],
              (nlohmann::json{{"op", "progressionEvent"}, {"status", "Fail"}, {"parts", {"1"}}}));

    // Level start and completion reach attribution only, failure analytics only.
    std::vector<std::string> names;
    // The first partner parameter tells the events apart: the network name for the ad click, the
    // event name for the others. Nine calls give eight entries, as the level failure sends nothing
    // here, and level_completed appears twice because the plain and the LTV completion share that
    // name.
    for (const auto& e : run.AttributionEvents())
        names.push_back(Parameters(e)[0].second);
    EXPECT_EQ(names, (std::vector<std::string>{"net", "purchase", "level_started",
                                               "level_completed", "level_completed", "theme_event",
                                               "level_complete_0", "ad_impressions_interval_10"}));
    // Without a parameter map the event name is the only partner parameter.
    EXPECT_EQ(Parameters(run.AttributionEvents()[1]), (Pairs{{"name", "purchase"}}));
}

TEST_F(EventsManagerTest, DataEventsCarryTheirMapAsCustomFieldsOfTheDesignEvent) {
    manager->SendDataEvents("dat001", "shop_open",
                            BrevaltAttributionEvents::PartnerParameters{{"tab", "coins"}});
    ASSERT_EQ(run.AnalyticsEvents().size(), 1u);
    // The same map reaches both services: as "fields" in the design event, and after the name in
    // the partner parameters. A call without a map, as in SendEverything, leaves out both "fields"
    // and "merge".
    EXPECT_EQ(run.AnalyticsEvents()[0], (nlohmann::json{{"op", "designEvent"},
                                                        {"id", "shop_open"},
                                                        {"fields", {{"tab", "coins"}}},
                                                        {"merge", false}}));
    EXPECT_EQ(Parameters(run.AttributionEvents()[0]),
              (Pairs{{"name", "shop_open"}, {"tab", "coins"}}));
}

TEST_F(EventsManagerTest, WithBothFlagsOffNothingIsSent) {
    manager->sendAnalyticsEvents = false;
    // The attribution component stays attached, so it is the flag and not a missing receiver that
    // keeps this side silent.
    manager->sendAttributionEvents = false;
    SendEverything();
    EXPECT_TRUE(run.AnalyticsEvents().empty());
    EXPECT_TRUE(run.AttributionEvents().empty());
    EXPECT_TRUE(run.log.Texts().empty());
}

TEST_F(EventsManagerTest, ALaterSceneManagerDestroysItselfAndTheFirstStaysTheInstance) {
    EXPECT_EQ(BrevaltSDKEventsManager::Instance(), manager);
    run.SwitchToScene(1);
    auto* second = engine::GameObject::Create("BrevaltSDKEventsManager");
    // The new component is not kept in a variable, because it is expected to be gone after the
    // next frame.
    second->AddComponent<BrevaltSDKEventsManager>();
    run.Frames(1);
    EXPECT_TRUE(manager->gameObject()->activeInHierarchy()) << "survived the scene load";
    EXPECT_EQ(BrevaltSDKEventsManager::Instance(), manager);
    EXPECT_EQ(run.world.FindFirstObjectByType<BrevaltSDKEventsManager>(true), manager);
    // Counts the objects that carry a manager, each true adding 1. Instance() alone would not
    // reveal a duplicate left in the world.
    int managers = 0;
    for (auto* object : run.world.Objects())
        managers += object->GetComponent<BrevaltSDKEventsManager>() != nullptr;
    EXPECT_EQ(managers, 1);
}

// Uses no fixture, because EventsManagerTest creates a manager in its constructor and Instance()
// would then have nothing to make.
TEST(EventsManagerOnDemandTest, InstanceMakesAnAnalyticsOnlyManagerWhenThereIsNone) {
    eventstest::EventsWorld run;
    auto* made = BrevaltSDKEventsManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name(), "EventsManager");
    EXPECT_EQ(BrevaltSDKEventsManager::Instance(), made);
    EXPECT_EQ(made->attributionEvents, nullptr);

    made->SendAdEvents(AdAction::Clicked, AdType::Interstitial, "net", "why", 0);
    made->SendLevelStartEvents("2");
    // Only the click arrives: it has an analytics side, while a level start goes to attribution
    // alone and there is no receiver for it.
    EXPECT_EQ(run.AnalyticsEvents().size(), 1u);
    EXPECT_TRUE(run.AttributionEvents().empty());
    // The missing receiver is reported once, not per event.
    int warnings = 0;
    for (const auto& line : run.log.Lines())
        warnings += line.level == engine::LogLevel::Warning;
    EXPECT_EQ(warnings, 1);

    run.SwitchToScene(1);
    // A manager made on demand has to survive a scene load just like one that was placed in a
    // scene.
    EXPECT_EQ(BrevaltSDKEventsManager::Instance(), made);
    EXPECT_FALSE(made->gameObject()->IsDestroyed());
}
