/*
 * Builds scenes with references left unset and checks that each component's start-up check reports
 * exactly the expected lines and that its work then stays undone. The cases are a table: a single
 * parameterized test runs a case's build step, compares the error lines in order and then calls
 * the case's own proof. Where a wiring failure ends the process, the same table feeds a death test
 * instead. A separate test takes a complete stack through scene switches and expects no such line.
 */
#include <functional>

#include "sdk/AdsTestSupport.h"
#include "sdk/WiringCheck.h"
#include "sdk/ui/ToggleSwitch.h"

using adstest::Bracket;
using engine::LogLevel;

namespace {

// Declared early because the two types need each other: the case's functions take the fixture, and
// the fixture's base takes the case as its parameter.
class WiringCheckTest;

// One way a scene could mis-wire a component, the error lines its check writes, and what
// shows that the component then does not run.
struct WiringCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::function<void(WiringCheckTest&)> build;
    // Full lines in the order they are written. Must not be empty, since the death test takes the
    // first.
    std::vector<std::string> errors;
    std::function<void(WiringCheckTest&)> doesNotRun;
};

// The members are public, and Build, run and Seconds are made public again at the end, because the
// table's lambdas call them from outside the class.
class WiringCheckTest : public adstest::AdsTest, public ::testing::WithParamInterface<WiringCase> {
  public:
    // A lone component of type T, woken and started in an otherwise empty world.
    template <class T>
    T* Lone() {
        T* component = nullptr;
        {
            // The scope closes before the frame below runs, so the component is complete by then.
            // The world owns it; the caller gets a plain pointer.
            engine::World::BuildScope scope(run.world);
            component = run.world.CreateObject("Lone")->AddComponent<T>();
        }
        Frames(1);
        return component;
    }
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> out;
        for (const auto& line : run.log.Lines())
            if (line.level == LogLevel::Error)
                out.push_back(line.text);
        return out;
    }
    // Lines of the class other than its wiring errors.
    size_t WorkLines(const std::string& className) const {
        // The comparison adds 1 for a line without the phrase and 0 for a wiring error, so 0 means
        // the class logged nothing else.
        size_t count = 0;
        for (const auto& line : LinesOf(className))
            count += line.find(" is not assigned.") == std::string::npos;
        return count;
    }

    using adstest::AdsTest::Build;
    using adstest::AdsTest::run;
    using adstest::AdsTest::Seconds;
};

void NoBracketEvaluation(WiringCheckTest& t) {
    t.run.SwitchToScene(1);
    EXPECT_EQ(t.WorkLines("AdBracketManager"), 0u) << "no evaluation at a scene load";
}

const WiringCase CASES[] = {
    {"AdsManagerWithoutItsBracketManager",
     [](WiringCheckTest& t) {
         t.Build([](adstest::AdStack& s) { s.ads->adBracketManager = nullptr; });
     },
     {"[BrevaltSDK:AdsManager] Awake: adBracketManager is not assigned."},
     [](WiringCheckTest&) {
         EXPECT_EQ(BrevaltSDK::Ads::AdsManager::Instance->GetAdParameter(), nullptr);
     }},
    {"BracketManagerWithoutItsCollectorAndABracketsParameters",
     [](WiringCheckTest& t) {
         // Entry 0 is complete, entry 1 lacks its parameter and entry 2 is null, so the errors
         // name [1].adParameter and [2] but nothing for [0]. Three lines also show that the check
         // goes on past the first gap.
         t.Build([](adstest::AdStack& s) {
             s.brackets->ltvCollector = nullptr;
             s.brackets->adBrackets = {Bracket(1, 5), Bracket(2, 5, nullptr), nullptr};
         });
     },
     {"[BrevaltSDK:AdBracketManager] Awake: ltvCollector is not assigned.",
      "[BrevaltSDK:AdBracketManager] Awake: adBrackets[1].adParameter is not assigned.",
      "[BrevaltSDK:AdBracketManager] Awake: adBrackets[2] is not assigned."},
     NoBracketEvaluation},
    {"BracketManagerWithoutItsDefaultBracket",
     [](WiringCheckTest& t) {
         t.Build([](adstest::AdStack& s) { s.brackets->defaultAdBracket = nullptr; });
     },
     {"[BrevaltSDK:AdBracketManager] Awake: defaultAdBracket is not assigned."},
     NoBracketEvaluation},
    {"InterstitialManagerWithoutAnAdsManager",
     [](WiringCheckTest& t) { t.Lone<Brevalt::SDK::InterstitialAdManager>(); },
     {"[BrevaltSDK:InterstitialAdManager] Start: AdsManager.Instance is not assigned."},
     [](WiringCheckTest& t) {
         t.Seconds(1);
         EXPECT_EQ(t.WorkLines("InterstitialAdManager"), 0u) << "no pacing";
     }},
    {"BannerManagerWithoutAnAdsManager",
     [](WiringCheckTest& t) { t.Lone<Brevalt::SDK::BannerAdManager>(); },
     {"[BrevaltSDK:BannerAdManager] Start: AdsManager.Instance is not assigned."},
     [](WiringCheckTest&) {}},
    {"SwitchWithoutItsKnobAndBackground",
     [](WiringCheckTest& t) { t.Lone<Brevalt::SDK::ToggleSwitch>(); },
     {"[BrevaltSDK:ToggleSwitch] Awake: handle is not assigned.",
      "[BrevaltSDK:ToggleSwitch] Awake: backgroundImage is not assigned."},
     [](WiringCheckTest& t) {
         // Looked up again because the build step does not hand its pointer on.
         auto* toggle = t.run.world.FindFirstObjectByType<Brevalt::SDK::ToggleSwitch>();
         ASSERT_NE(toggle, nullptr);
         toggle->SetToggle(true, false);
         toggle->SetToggle(false, true);
         EXPECT_FALSE(toggle->isToggled) << "the state still follows, without a look";
     }},
};

// The check names every missing reference in an error line and the component does not
// run; debug and sanitizer builds stop at the first one instead.
TEST_P(WiringCheckTest, AMisWiredComponentNamesWhatIsMissingAndDoesNotRun) {
    const WiringCase& c = GetParam();
    if (Brevalt::SDK::WiringFailuresStop()) {
#if GTEST_HAS_DEATH_TEST
        // The message of the first line, without the regex-unsafe prefix and full stop.
        const std::string& first = c.errors.front();
        // "[BrevaltSDK:ToggleSwitch] Awake: handle is not assigned." becomes "Awake: handle is not
        // assigned."; the cut at a later '[' matters only for an indexed name such as
        // adBrackets[1].
        const std::string message = first.substr(first.find("] ") + 2);
        // The build runs in the child process only, so this process has no component to inspect
        // and returns.
        EXPECT_DEATH(c.build(*this), message.substr(0, message.find('[')));
#else
        GTEST_SKIP() << "no child processes for death tests on this target";
#endif
        return;
    }
    c.build(*this);
    EXPECT_EQ(ErrorLines(), c.errors);
    c.doesNotRun(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, WiringCheckTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes no case parameter, so it derives from AdsTest directly.
class WiredStackTest : public adstest::AdsTest {};

TEST_F(WiredStackTest, AWiredStackWritesNoWiringError) {
    Loaded();
    // Leaves and re-enters the ad scene, so checks made at a scene load are covered too.
    run.SwitchToScene(0);
    run.SwitchToScene(1);
    for (const auto& line : run.log.Lines())
        EXPECT_EQ(line.text.find("is not assigned"), std::string::npos) << line.text;
}

}  // namespace
