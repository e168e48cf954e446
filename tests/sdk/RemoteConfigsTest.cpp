/*
 * Checks typed lookups of remote values and the relaying of the analytics service's announcements.
 * Tests put texts into the simulated service, announce them and step frames, because an
 * announcement reaches the manager only when a frame runs. A lookup picks its parsing by the type
 * of the out parameter, and on failure it returns false and resets that parameter to its zero
 * value. Values that are absent or not yet ready fail silently, while text of the wrong kind and
 * errors thrown by the service are logged. The manager subscribes when it starts, in the first
 * frame, so the order of announcing and stepping decides which events are heard.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "SdkStartupFixture.h"
#include "sdk/analytics/BrevaltRemoteConfigsManager.h"
#include "services/analytics/SimulatedAnalyticsService.h"

using Brevalt::SDK::BrevaltRemoteConfigsManager;
using engine::LogLevel;

namespace {

class RemoteConfigsTest : public SdkStartupTest {
  protected:
    // The listeners are attached before any frame has run, so the counters cannot miss an event.
    // They capture this, and the manager itself belongs to the object created in the world.
    RemoteConfigsTest() {
        manager = Add<BrevaltRemoteConfigsManager>("RemoteConfigs");
        manager->OnRemoteConfigReady.AddListener([this] { ++readyRaised; });
        manager->OnRemoteConfigsUpdated.AddListener([this] { ++updatesRaised; });
    }
    services::SimulatedAnalyticsService& Analytics() {
        return *services::SimulatedAnalyticsService::Current();
    }
    // The frame is part of becoming ready: it delivers the announcement, and it also starts the
    // manager if no frame has run before.
    void MakeReady() {
        Analytics().AnnounceReady();
        Frames(1);
    }
    // The kind is the type name as the log spells it, for example Int32 for int32_t and Single for
    // float.
    static std::string ErrorLine(const std::string& key, const std::string& kind) {
        return "BrevaltSDK Error fetching remote config value for key: " + key +
               ". Exception: Unsupported type: " + kind;
    }

    BrevaltRemoteConfigsManager* manager;
    int readyRaised = 0;
    int updatesRaised = 0;
};

TEST_F(RemoteConfigsTest, AnIntegerValueReadsOnceTheValuesHaveArrived) {
    Analytics().SetRemoteConfigValue("int_interval", "45");
    // Starts at a nonzero value so that the reset by a failed lookup shows.
    int32_t interval = 7;
    EXPECT_FALSE(manager->TryGetRemoteConfigValue("int_interval", interval));
    EXPECT_EQ(interval, 0) << "a failed lookup leaves the zero value";
    EXPECT_FALSE(manager->IsRemoteConfigsReady());

    MakeReady();
    EXPECT_TRUE(manager->IsRemoteConfigsReady());
    EXPECT_TRUE(manager->TryGetRemoteConfigValue("int_interval", interval));
    EXPECT_EQ(interval, 45);
    // The variable still holds 45 from the successful lookup, so this proves that a missing key
    // clears an earlier result.
    EXPECT_FALSE(manager->TryGetRemoteConfigValue("no_such_key", interval));
    EXPECT_EQ(interval, 0);
    EXPECT_TRUE(log.Texts().empty()) << "neither missing values nor unready ones are logged";
}

TEST_F(RemoteConfigsTest, ValuesParseByTheKindAskedFor) {
    MakeReady();
    // Each text is asked for as every kind: an empty cell means it does not read as that kind
    // (and is logged as unsupported).
    struct Case {
        const char* text;
        std::optional<int32_t> asInt;
        std::optional<float> asFloat;
        std::optional<bool> asFlag;
    };
    // Commas are skipped as group separators for floats but not for integers: "1,000" reads as
    // 1000.0 and fails as Int32, and a leading comma fails for both. Text that overflows the kind
    // is refused, so "2147483648" reads only as a float and "1e50" not even as that. Flags accept
    // just the words true and false in any letter case, so "1" is a number and no flag.
    const Case cases[] = {
        {"42", 42, 42.0f, {}},
        {" -17 ", -17, -17.0f, {}},
        {"+8", 8, 8.0f, {}},
        {"2147483647", 2147483647, 2147483647.0f, {}},
        {"-2147483648", std::numeric_limits<int32_t>::min(), -2147483648.0f, {}},
        {"2147483648", {}, 2147483648.0f, {}},
        {"1.5", {}, 1.5f, {}},
        {"-.25", {}, -0.25f, {}},
        {"3.", {}, 3.0f, {}},
        {"1,000.5", {}, 1000.5f, {}},
        {"1,000", {}, 1000.0f, {}},
        {"2.5e3", {}, 2500.0f, {}},
        {"1E-2", {}, 0.01f, {}},
        {"1e", {}, {}, {}},
        {"1e50", {}, {}, {}},
        {"True", {}, {}, true},
        {"  fAlSe\t", {}, {}, false},
        {"TRUE", {}, {}, true},
        {"1", 1, 1.0f, {}},
        {"yes", {}, {}, {}},
        {"", {}, {}, {}},
        {"12abc", {}, {}, {}},
        {"0x10", {}, {}, {}},
        {",5", {}, {}, {}},
        {"+-5", {}, {}, {}},
        {"- 5", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        Analytics().SetRemoteConfigValue("k", c.text);
        // Cleared for each case, since every case uses the same key and would otherwise find the
        // error lines of the one before.
        log.Clear();

        // Each variable starts at something other than its zero value (-1, true, "x"), so an
        // untouched variable would fail the comparison with value_or.
        int32_t i = -1;
        EXPECT_EQ(manager->TryGetRemoteConfigValue("k", i), c.asInt.has_value());
        EXPECT_EQ(i, c.asInt.value_or(0));
        float f = -1;
        EXPECT_EQ(manager->TryGetRemoteConfigValue("k", f), c.asFloat.has_value());
        EXPECT_FLOAT_EQ(f, c.asFloat.value_or(0.0f));
        bool b = true;
        EXPECT_EQ(manager->TryGetRemoteConfigValue("k", b), c.asFlag.has_value());
        EXPECT_EQ(b, c.asFlag.value_or(false));
        std::string s = "x";
        EXPECT_TRUE(manager->TryGetRemoteConfigValue("k", s)) << "text always reads";
        EXPECT_EQ(s, c.text);

        // The error line must be present exactly when the lookup failed, so a successful read that
        // also logs is caught too.
        EXPECT_EQ(log.Contains(LogLevel::Error, ErrorLine("k", "Int32")), !c.asInt);
        EXPECT_EQ(log.Contains(LogLevel::Error, ErrorLine("k", "Single")), !c.asFloat);
        EXPECT_EQ(log.Contains(LogLevel::Error, ErrorLine("k", "Boolean")), !c.asFlag);
    }
}

TEST_F(RemoteConfigsTest, InfinityAndNotANumberReadAsFloats) {
    MakeReady();
    float f = 0;
    Analytics().SetRemoteConfigValue("k", "-Infinity");
    EXPECT_TRUE(manager->TryGetRemoteConfigValue("k", f));
    // Infinity is accepted when it is spelled out, unlike "1e50", which is refused for
    // overflowing.
    EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
    Analytics().SetRemoteConfigValue("k", "NaN");
    EXPECT_TRUE(manager->TryGetRemoteConfigValue("k", f));
    // NaN is unequal to itself, so a comparison with EXPECT_EQ could not pass.
    EXPECT_TRUE(std::isnan(f));
}

TEST_F(RemoteConfigsTest, OtherKindsAreUnsupportedOnceThereIsAValue) {
    double d = 9;
    // Asked twice without a value: first before readiness, then when ready but with no such key.
    // The unsupported type is not reported in either case.
    EXPECT_FALSE(manager->TryGetRemoteConfigValue("k", d));
    MakeReady();
    EXPECT_FALSE(manager->TryGetRemoteConfigValue("k", d));
    EXPECT_TRUE(log.Texts().empty()) << "no value, nothing logged";

    Analytics().SetRemoteConfigValue("k", "2.5");
    // The text would be a valid double; it is the requested type that is refused.
    EXPECT_FALSE(manager->TryGetRemoteConfigValue("k", d));
    EXPECT_EQ(d, 0.0);
    int64_t wide = 5;
    EXPECT_FALSE(manager->TryGetRemoteConfigValue("k", wide));
    EXPECT_EQ(wide, 0);
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{ErrorLine("k", "Double"), ErrorLine("k", "Int64")}));
}

// A ready analytics service whose lookups fail with an error of its own.
class FailingAnalytics : public services::SimulatedAnalyticsService {
  public:
    bool IsRemoteConfigsReady() override { return true; }
    // Throws even for text lookups, which otherwise succeed for whatever value is present.
    std::optional<std::string> GetRemoteConfigsValueAsString(const std::string&) override {
        throw std::runtime_error("storage unavailable");
    }
};

TEST_F(RemoteConfigsTest, AFailureOfTheAnalyticsServiceIsLoggedAndReadsAsNoValue) {
    services::AnalyticsService::Install(std::make_shared<FailingAnalytics>());
    int32_t i = 3;
    std::string s = "x";
    // The results are stored and the failing service is uninstalled before anything is checked, so
    // it is in place only for these two lookups.
    const bool foundInt = manager->TryGetRemoteConfigValue("k", i);
    const bool foundText = manager->TryGetRemoteConfigValue("k", s);
    services::AnalyticsService::Install(nullptr);

    EXPECT_FALSE(foundInt);
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(foundText);
    EXPECT_EQ(s, "");
    // The thrown message takes the place of the "Unsupported type" part, and each of the two
    // lookups writes the line once.
    const std::string line =
        "BrevaltSDK Error fetching remote config value for key: k. Exception: storage unavailable";
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{line, line}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, line));
}

TEST_F(RemoteConfigsTest, ReadinessAfterStartIsAnnouncedOnceInItsFirstFrame) {
    // These frames let the manager start and subscribe first, which is what makes the later
    // readiness count as news.
    Frames(3);
    EXPECT_EQ(readyRaised, 0);
    MakeReady();
    EXPECT_EQ(readyRaised, 1);
    Analytics().AnnounceUpdate();
    Frames(5);
    EXPECT_EQ(readyRaised, 1);
    EXPECT_EQ(updatesRaised, 1);
    EXPECT_EQ(log.Count("BrevaltSDK Statlume Remote configs updated."), 1);
}

TEST_F(RemoteConfigsTest, ReadinessBeforeStartIsNeverAnnounced) {
    Analytics().AnnounceReady();
    // The values arrive in the frame in which the manager starts, before it looks.
    Frames(5);
    EXPECT_EQ(readyRaised, 0);
    // The event was missed but the state is still visible, so code that needs the values has to
    // ask for readiness as well as listen for it.
    EXPECT_TRUE(manager->IsRemoteConfigsReady());
}

TEST_F(RemoteConfigsTest, UpdatesAreRaisedEveryTime) {
    Frames(1);  // the manager subscribes when it starts
    for (int i = 0; i < 3; ++i) {
        Analytics().AnnounceUpdate();
        Frames(1);
    }
    EXPECT_EQ(updatesRaised, 3);
    EXPECT_EQ(log.Count("BrevaltSDK Statlume Remote configs updated."), 3);
}

}  // namespace
