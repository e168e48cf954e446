/*
 * Checks how BrevaltSDKMediationManager starts the mediation and ad quality services, by reading
 * the recorded service calls and the log. Create adds a manager and sets its key and child flag,
 * Initialize passes the consent and sends the start request, and the result arrives only after
 * simulated time has run. The manager's Instance and the ad unit initializer are static, so tests
 * that need a second manager destroy the first one, and the fixture clears the initializer at the
 * end.
 */
#include "SdkStartupFixture.h"
#include "StdRegex.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "sdk/mediation/BrevaltSDKMediationManager.h"

using Brevalt::SDK::BrevaltSDKMediationManager;
using engine::LogLevel;

namespace {

const std::string MM = "[BrevaltSDK:BrevaltSDKMediationManager] ";

class MediationManagerTest : public SdkStartupTest {
  protected:
    // The initializer is static and may hold a lambda that refers to a test's local variables, so
    // it must not outlive the test.
    ~MediationManagerTest() override { BrevaltSDKMediationManager::SetAdUnitInitializer(nullptr); }

    // Key and child flag are set while the build scope is still open. Initialize is left to the
    // caller, since some tests need a manager that was never initialized.
    BrevaltSDKMediationManager* Create(const std::string& appKey = "key-1",
                                       bool childDirected = false) {
        engine::World::BuildScope scope(world);
        auto* manager = Add<BrevaltSDKMediationManager>("Mediation");
        manager->androidAppKey = appKey;
        manager->isDirectedForChildren = childDirected;
        return manager;
    }
    std::string PassedUserId() {
        const auto init = calls.Calls("mediation", "init");
        EXPECT_EQ(init.size(), 1u);
        return init.empty() || init[0].args["userId"].is_null()
                   ? std::string("<none>")
                   : init[0].args["userId"].get<std::string>();
    }
};

TEST_F(MediationManagerTest, ConsentMakesAPersistentUserIdAndStartsMediation) {
    Create()->Initialize(true);
    const std::string id = PassedUserId();
    // regex_match has to cover the whole text, so the id is exactly 64 lowercase hexadecimal
    // digits.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{64}"))) << id;
    EXPECT_EQ(engine::ToUtf8(engine::PlatformPrefs::GetString(u"UserID")), id);
    EXPECT_FALSE(engine::PlatformPrefs::Store().HasPendingWrites()) << "saved at once";

    // Consent and metadata have to reach the service before init, so the exact order is compared.
    EXPECT_EQ(CallOps("mediation"),
              (std::vector<std::string>{"trackNetworkState", "setMetaData", "setConsent", "init"}));
    EXPECT_EQ(calls.Calls("mediation", "init")[0].args["appKey"], "key-1");
    const std::vector<std::string> lines{
        MM + "Initialize: Initializing Adverra SDK...",
        MM + "InitializeMediation: Tracking network state: True",
        MM + "InitializeMediation: Directed for children: False",
        MM + "SetConsent: Adverra consent set to true",
        MM + "InitializeMediation: Android app key: key-1",
        MM + "InitializeMediation: Initiating adverra SDK with appKey: key-1",
    };
    int at = 0;
    // Each search starts just after the previous hit. This enforces the order of the lines but
    // lets others come between them.
    for (auto& line : lines) {
        const int next = LineIndex(line, at);
        ASSERT_GE(next, 0) << line;
        at = next + 1;
    }
    RunSeconds(1);
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, MM + "OnInitSuccess: Adverra initialization successful"));
}

TEST_F(MediationManagerTest, ALaterRunPassesTheStoredId) {
    Create()->Initialize(true);
    const std::string first = PassedUserId();
    // The next run: a new world over the same preference store.
    engine::GameObject::Destroy(BrevaltSDKMediationManager::Instance->gameObject());
    Frames(1);
    UseDevice(services::DeviceProfile{});
    // PassedUserId expects a single init call, so the one from the first run has to go.
    calls.Clear();
    Create()->Initialize(true);
    EXPECT_EQ(PassedUserId(), first);
}

TEST_F(MediationManagerTest, WithoutConsentNoUserIdIsMadeOrPassed) {
    Create()->Initialize(false);
    EXPECT_EQ(PassedUserId(), "<none>");
    EXPECT_TRUE(log.Contains(MM + "SetConsent: Adverra consent set to false"));
    // Consent is still reported when refused, as an explicit false.
    EXPECT_FALSE(calls.Calls("mediation", "setConsent")[0].args["consent"].get<bool>());
    EXPECT_FALSE(engine::PlatformPrefs::HasKey(u"UserID"));
}

TEST_F(MediationManagerTest, ChildDirectedFlagBecomesMetadataText) {
    for (bool child : {true, false}) {
        UseDevice(services::DeviceProfile{});
        calls.Clear();
        log.Clear();
        // From the second pass on, the manager of the previous pass has to go, or the new one
        // would destroy itself.
        if (auto* old = BrevaltSDKMediationManager::Instance)
            engine::GameObject::Destroy(old->gameObject());
        Frames(1);
        Create("key-1", child)->Initialize(false);
        const auto meta = calls.Calls("mediation", "setMetaData");
        ASSERT_EQ(meta.size(), 1u);
        EXPECT_EQ(meta[0].args["key"], "is_child_directed");
        // The service gets lowercase text, while the log prints the same flag as True or False.
        EXPECT_EQ(meta[0].args["value"], child ? "true" : "false");
        EXPECT_TRUE(log.Contains(
            MM + "InitializeMediation: Directed for children: " + (child ? "True" : "False")));
    }
}

TEST_F(MediationManagerTest, StartFailuresArriveThroughTheFailureNotification) {
    struct Case {
        const char* appKey;
        bool profileFails;
        const char* mediationLine;
        const char* adQualityLine;
    };
    // An empty key fails in both services, with code 501 from mediation. With a valid key and a
    // failing profile, mediation reports the profile's 508 while ad quality still succeeds, so the
    // two results are independent.
    const Case cases[] = {
        {"", false,
         "OnInitFailed: Adverra initialization failed: 501 - Init failed - the app key is empty",
         "kestro: adQualitySdkInitFailed IllegalAppKey message: The app key is empty"},
        {"key-1", true, "OnInitFailed: Adverra initialization failed: 508 - Server unreachable",
         "kestro: adQualitySdkInitSuccess"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appKey);
        services::DeviceProfile profile;
        // The code and message set below come into play only when this is false, so the empty key
        // case never reports 508.
        profile.mediation.initSuccess = !c.profileFails;
        profile.mediation.initErrorCode = 508;
        profile.mediation.initErrorMessage = "Server unreachable";
        UseDevice(profile);
        if (auto* old = BrevaltSDKMediationManager::Instance)
            engine::GameObject::Destroy(old->gameObject());
        Frames(1);
        calls.Clear();
        log.Clear();
        Create(c.appKey)->Initialize(true);
        RunSeconds(1);
        EXPECT_EQ(calls.Calls("adquality", "init")[0].args["appKey"], c.appKey);
        EXPECT_EQ(calls.Calls("mediation", "init")[0].args["appKey"], c.appKey);
        EXPECT_TRUE(log.Contains(LogLevel::Error, MM + c.mediationLine));
        // A failed ad quality start is logged at Info level, unlike the mediation failure, which
        // is an Error.
        EXPECT_TRUE(log.Contains(LogLevel::Info, c.adQualityLine));
        EXPECT_FALSE(log.Contains(MM + "OnInitSuccess: Adverra initialization successful"));
    }
}

TEST_F(MediationManagerTest, ASecondManagerDestroysItselfWithoutStartingAdQuality) {
    auto* first = Create();
    Frames(1);
    auto* second = Create();
    // The duplicate is marked as destroyed as soon as Create returns, before any frame in which it
    // could start ad quality.
    EXPECT_TRUE(second->gameObject()->IsDestroyed());
    Frames(1);
    EXPECT_EQ(BrevaltSDKMediationManager::Instance, first);
    EXPECT_EQ(calls.Calls("adquality", "init").size(), 1u);
}

TEST_F(MediationManagerTest, PauseAndResumeReachTheMediationService) {
    // Initialize is not called, so pause changes are forwarded whether or not mediation was
    // started.
    Create();
    Frames(1);
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    const auto paused = calls.Calls("mediation", "setPaused");
    ASSERT_EQ(paused.size(), 2u);
    EXPECT_TRUE(paused[0].args["paused"].get<bool>());
    EXPECT_FALSE(paused[1].args["paused"].get<bool>());
}

TEST_F(MediationManagerTest, ASuccessfulStartSetsUpTheAdUnitsOnce) {
    int adUnitSetups = 0;
    // Set before Initialize, so that it is in place when the success notification arrives.
    BrevaltSDKMediationManager::SetAdUnitInitializer([&] { ++adUnitSetups; });
    Create()->Initialize(true);
    Frames(1);
    EXPECT_EQ(adUnitSetups, 0) << "not before the service reports success";
    RunSeconds(1);
    EXPECT_EQ(adUnitSetups, 1);
}

}  // namespace
