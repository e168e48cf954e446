/*
 * Drives the attribution, analytics and social initializer components against simulated services
 * and checks which calls reach those services, what is logged and how game time reacts. A test
 * adds a component to a world, calls Initialize by hand and reads the recorded calls back. Social
 * start-up finishes during later frames, so those tests step the world before they look. Two of
 * the tests destroy the component or its whole world first, to show that what Initialize set up
 * outlives its creator.
 */
#include "SdkStartupFixture.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "sdk/analytics/BrevaltSDKAnalyticsInitializer.h"
#include "sdk/attribution/BrevaltSDKAttributionInitializer.h"
#include "sdk/social/BrevaltSDKSocialInitializer.h"
#include "services/mediation/SimulatedMediationService.h"
#include "services/social/SimulatedSocialService.h"

using namespace Brevalt::SDK;
using engine::LogLevel;

namespace {

class ServiceInitializersTest : public SdkStartupTest {
  protected:
    // Returns the component configured but not initialized, so the caller chooses when it starts.
    // Everything but the token is fixed, and the first test expects these same values back.
    BrevaltSDKAttributionInitializer* Attribution(const std::string& token) {
        auto* a = Add<BrevaltSDKAttributionInitializer>("Attribution");
        a->appToken = token;
        a->socialAppId = "social-7";
        a->environment = services::AttributionEnvironment::Production;
        a->logLevel = services::AttributionLogLevel::Warn;
        return a;
    }
    // Enters on the mediation side and never names the attribution component, so a revenue report
    // appears only if Initialize has subscribed to impressions. The second to fourth values come
    // back as network, unit and placement.
    void Impression(std::optional<double> revenue) {
        services::SimulatedMediationService::Current()->DeliverImpressionData(
            {revenue, "SimNetwork", "rewarded_video", "double_income", "unit-1"});
    }
};

TEST_F(ServiceInitializersTest, AttributionStartsWithItsConfigurationAndReportsRevenue) {
    Attribution("token-9")->Initialize();
    const auto start = calls.Calls("attribution", "start");
    // ASSERT rather than EXPECT, because start[0] is read next and must exist.
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].args["appToken"], "token-9");
    EXPECT_EQ(start[0].args["environment"], "Production");
    EXPECT_EQ(start[0].args["socialAppId"], "social-7");
    EXPECT_EQ(start[0].args["costDataInAttribution"], true);
    EXPECT_EQ(start[0].args["logLevel"], "Warn");

    Impression(0.025);
    Impression(std::nullopt);
    const auto revenue = calls.Calls("attribution", "trackAdRevenue");
    ASSERT_EQ(revenue.size(), 1u) << "an impression without revenue reports nothing";
    EXPECT_EQ(revenue[0].args["revenue"], 0.025);
    EXPECT_EQ(revenue[0].args["currency"], "USD");
    EXPECT_EQ(revenue[0].args["network"], "SimNetwork");
    EXPECT_EQ(revenue[0].args["unit"], "rewarded_video");
    EXPECT_EQ(revenue[0].args["placement"], "double_income");
    EXPECT_EQ(revenue[0].args["source"], services::ATTRIBUTION_AD_REVENUE_SOURCE_MEDIATION);
}

TEST_F(ServiceInitializersTest, RevenueIsStillReportedAfterTheInitializersSceneIsGone) {
    auto* attribution = Attribution("token-9");
    attribution->Initialize();
    engine::GameObject::Destroy(attribution->gameObject());
    // Gives the world a frame to carry out the destruction before the impression arrives. A
    // subscription tied to the component's life would give a count of 0.
    Frames(1);
    Impression(0.5);
    EXPECT_EQ(calls.Calls("attribution", "trackAdRevenue").size(), 1u);
}

TEST_F(ServiceInitializersTest, WithoutATokenAttributionNeverStarts) {
    Attribution("")->Initialize();
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Tractiv App Token is not set. Please set the app token in the "
                             "BrevaltTractivInitializer component."));
    // Shows that the failed start left no subscription behind: the check below covers every
    // attribution operation, not just the start.
    Impression(0.1);
    EXPECT_TRUE(calls.Calls("attribution").empty());
}

TEST_F(ServiceInitializersTest, AnalyticsWritesItsFixedLineAndStarts) {
    Add<BrevaltSDKAnalyticsInitializer>()->Initialize();
    // Compares the whole log, so one extra line of any level fails the test.
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"[BrevaltSDK:Statlume] StatlumeSDKInitializer Initialize"});
    EXPECT_EQ(calls.Calls("analytics", "initialize").size(), 1u);
}

TEST_F(ServiceInitializersTest, SocialStartsThenOnlyRecordsActivations) {
    auto* social = Add<BrevaltSDKSocialInitializer>();
    social->Initialize(false);
    // 60 frames: 1 / (1/60) is 60, and the 1e-9 taken off before rounding up keeps a rounding
    // error from making it 61.
    RunSeconds(1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Initialized the Frendia SDK"));
    EXPECT_EQ(services::SimulatedSocialService::Current()->activations(), 1)
        << "activations are recorded without consent too";

    // Drops the calls of the first start, so the list below holds those of the second Initialize
    // alone. The activation count lives in the service and goes on from 1 to 2.
    calls.Clear();
    social->Initialize(true);
    EXPECT_EQ(CallOps("social"), (std::vector<std::string>{"isInitialized", "activateApp"}));
    EXPECT_EQ(services::SimulatedSocialService::Current()->activations(), 2);
}

TEST_F(ServiceInitializersTest, ASocialStartThatFailsIsLogged) {
    services::DeviceProfile profile;
    profile.social.initSuccess = false;
    UseDevice(profile);
    Add<BrevaltSDKSocialInitializer>()->Initialize(true);
    RunSeconds(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to Initialize the Frendia SDK"));
    EXPECT_TRUE(calls.Calls("social", "activateApp").empty());
}

TEST_F(ServiceInitializersTest, TheSocialServiceCoveringTheGameStopsGameTime) {
    auto* social = Add<BrevaltSDKSocialInitializer>();
    social->Initialize(true);
    RunSeconds(1);
    // Neither 0 nor 1, so stopping the clock, restoring the old scale and setting it to 1 all give
    // different results.
    world.time().timeScale = 0.5f;
    auto* service = services::SimulatedSocialService::Current();
    ASSERT_TRUE(service->SetGameShown(false));
    Frames(1);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    // Read after the frame that stopped the clock, since that frame may itself have moved time.
    const double frozen = world.time().time;
    Frames(30);
    EXPECT_EQ(world.time().time, frozen);
    // The handler belongs to the service now, not to the initializer's scene.
    engine::GameObject::Destroy(social->gameObject());
    ASSERT_TRUE(service->SetGameShown(true));
    Frames(1);
    EXPECT_EQ(world.time().timeScale, 1.0f) << "shown means 1, not the scale before";
}

// The handler stops the clock of the world that started the service, and of no other.
TEST_F(ServiceInitializersTest, AHandlerWhoseWorldIsGoneStopsNoOtherWorldsTime) {
    {
        // Destroyed at the end of the block without ever being stepped, so the notice arrives with
        // the fixture's world as the one still running.
        engine::World gone;
        gone.CreateObject("Social")->AddComponent<BrevaltSDKSocialInitializer>()->Initialize(true);
    }
    auto* service = services::SimulatedSocialService::Current();
    ASSERT_TRUE(service->SetGameShown(false));
    Frames(2);
    EXPECT_EQ(world.time().timeScale, 1.0f);
    EXPECT_EQ(calls.Notifications("social", "hideUnity").size(), 1u) << "the notice still comes";
}

}  // namespace
