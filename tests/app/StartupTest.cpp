/*
 * Plays the start-up of the game from scripts and judges it by the JSON lines it prints.
 * RunProgram starts the built program with optional arguments, while RunInProcess builds the game
 * here so that a test can edit the scene or see an exception. Both return a Run, whose filters
 * pick out log, call and prefs lines for the checks. Scripts set the clock with "wait", and the
 * expected times follow from adding those waits up.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ShippedOptions.h"
#include "app/GameApp.h"
#include "app/ProgramRun.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/headless/HeadlessRunner.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Has no constructor on purpose of use: RunProgram fills the base part by braces from a
// ProgramOutput, and errors then starts empty. RunInProcess leaves errors empty, so only program
// runs can be checked through it.
struct Run : testrun::ProgramOutput {
    std::string errors{};  // standard error of a program run

    std::vector<std::string> LogTexts() const {
        std::vector<std::string> out;
        for (auto& l : OfType("log"))
            out.push_back(l["text"]);
        return out;
    }
    // Compares the whole text, so the caller must give the prefix too, as in TM + "OnInitialized:
    // ...".
    bool Logged(const std::string& text) const {
        for (auto& t : LogTexts())
            if (t == text)
                return true;
        return false;
    }
    // Returns copies in the order they were printed, or an empty list when no call matches; check
    // the size before indexing.
    std::vector<json> Calls(const std::string& sdk, const std::string& op) const {
        std::vector<json> out;
        for (auto& l : OfType("call"))
            if (l["sdk"] == sdk && l["op"] == op)
                out.push_back(l);
        return out;
    }
    // Looks only at printed prefs lines, so the script has to contain "prefs", or the answer is
    // false whatever is stored. Records without a nameText count as "" and are passed over.
    bool HasRecord(const std::string& name) const {
        for (auto& p : OfType("prefs"))
            for (auto& r : p["records"])
                if (r.value("nameText", "") == name)
                    return true;
        return false;
    }
};

// Returns void because ASSERT_FALSE leaves the function with a plain return. Only this function
// ends at a bad line: the caller goes on with the lines read so far, and the test is already
// marked as failed. An empty line counts as bad too.
void ParseLines(const std::string& output, Run& run) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        // The last argument turns parse exceptions off; a bad line comes back as a discarded
        // value, which the next check reports with its text.
        auto parsed = json::parse(line, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << "not a JSON line: " << line;
        run.lines.push_back(parsed);
    }
}

// A fresh folder of this test; `use` tells apart the folders one test needs.
fs::path TestFolder(const std::string& use = "run") {
    return testrun::FreshFolder("startup", "-" + use);
}

std::string Source(const std::string& relative) {
    return std::string(MINTPRESS_SOURCE_DIR) + "/" + relative;
}

// The built program on a script, from a fresh data folder (or the one given).
Run RunProgram(const std::string& script, const std::string& args = "",
               const fs::path& dataDir = {}) {
    const auto dir = TestFolder();
    const auto data = dataDir.empty() ? dir / "data" : dataDir;
    std::ofstream(dir / "script.txt") << script;
    Run run{testrun::RunHeadless(data, dir / "script.txt", args, (dir / "stderr.txt").string())};
    // ADD_FAILURE records the problem without returning, so it can be used in a function with a
    // result, and every stray line is reported.
    for (auto& line : run.otherLines)
        ADD_FAILURE() << "not a JSON line: " << line;
    std::ifstream err(dir / "stderr.txt");
    run.errors.assign(std::istreambuf_iterator<char>(err), {});
    return run;
}

// The same game in this process, with a scene file changed by `edit`.
Run RunInProcess(const std::string& script, const std::function<void(json&)>& edit,
                 const std::string& device = "config/device/default.json") {
    // A ConfigError from the game is not caught here but reaches the caller, which the watchdog
    // settings test relies on. The scene is edited in memory and written to the test folder; the
    // shipped file stays untouched.
    const auto dir = TestFolder();
    std::ifstream shipped(Source("config/scene.json"));
    json scene = json::parse(shipped);
    edit(scene);
    std::ofstream(dir / "scene.json") << scene.dump();

    auto options = testrun::ShippedOptions(dir / "data");
    options.deviceFile = Source(device);
    options.sceneFile = dir / "scene.json";
    std::ostringstream out;
    Run run;
    {
        // The inner block destroys runner and game before the output is parsed, so the text is
        // complete by then.
        app::GameApp game(options, app::DesktopPlatform());
        app::HeadlessRunner runner(game, out);
        std::istringstream in(script);
        run.exitCode = runner.Run(in);
    }
    ParseLines(out.str(), run);
    return run;
}

// Ends with a space, so message texts are joined to it directly.
const std::string TM = "[BrevaltSDK:BrevaltTrackingManager] ";

TEST(StartupTest, AFreshStartGoesThroughTheServicesInOrderAndOpensTheGame) {
    const auto run = RunProgram("wait 3\nstate\nprefs\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // One line of each step, in the order the start-up makes them.
    const std::vector<std::pair<std::string, std::string>> steps{
        {"call", "consent.update"},
        {"call", "consent.canRequestAds"},
        {"log", TM + "HandleUserInteractedWithPrivacy: Privacy Accepted: True"},
        {"call", "analytics.initialize"},
        {"call", "android.getAdvertisingIdInfo"},
        {"log", TM + "InitializeTracking: Advertising ID: 38400000-8cf0-11bd-b23e-10b96e40000d"},
        {"call", "mediation.init"},
        {"call", "social.init"},
        {"call", "attribution.start"},
        {"log", TM + "OnInitialized: SDKs initialized successfully."},
    };
    // Shared by all steps and never set back: each search goes on behind the line that matched
    // last, which is what checks the order. The loop's ++at still runs after a match, so one line
    // cannot serve two steps. Lines in between are skipped, and a missing step runs to the end and
    // fails.
    size_t at = 0;
    for (const auto& [type, what] : steps) {
        bool found = false;
        for (; at < run.lines.size() && !found; ++at) {
            const auto& l = run.lines[at];
            // Must come before the field lookups: l is const, and there operator[] on a missing
            // key is undefined behavior. A call is compared as sdk and op joined, so "consent" and
            // "update" give "consent.update".
            if (l["type"] != type)
                continue;
            found = type == "log"
                        ? l["text"] == what
                        : l["sdk"].get<std::string>() + "." + l["op"].get<std::string>() == what;
        }
        ASSERT_TRUE(found) << "missing or out of order: " << what;
    }
    const auto init = run.Calls("mediation", "init");
    ASSERT_EQ(init.size(), 1u);
    // Checked with ASSERT because get<std::string> would throw on a null, the value a run without
    // consent may have.
    ASSERT_TRUE(init[0]["args"]["userId"].is_string());
    EXPECT_EQ(init[0]["args"]["userId"].get<std::string>().size(), 64u);
    EXPECT_TRUE(run.HasRecord("UserID"));

    const auto states = run.OfType("state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["scene"], 1) << "OnFinished opens the game scene";
    EXPECT_EQ(states[0]["offlinePanel"]["visible"], false);
}

TEST(StartupTest, TheConsentFormWaitsForThePlayersAnswer) {
    struct Case {
        const char* button;
        // Used twice: whether a UserID record is stored, and whether mediation.init is given a
        // text as userId.
        bool userId;
        const char* consentLine;
    };
    const Case cases[] = {
        {"consent_accept", true,
         "BrevaltSDK User consent status: Obtained | Can request ads: True"},
        {"consent_decline", false,
         "BrevaltSDK User consent status: Obtained | Can request ads: False"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const auto run =
            RunProgram(std::string("wait 5\nstate\npress ") + c.button + "\nwait 2\nstate\nprefs\n",
                       "--device " + Source("config/device/consent-form.json"));
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_TRUE(run.OfType("error").empty());
        const auto states = run.OfType("state");
        ASSERT_EQ(states.size(), 2u);
        EXPECT_EQ(states[0]["scene"], 0) << "nothing starts while the form is up";
        // Expected for both answers. Declining still starts the services and opens scene 1; what
        // it takes away is the user id.
        EXPECT_TRUE(run.Calls("analytics", "initialize").size() == 1);
        EXPECT_TRUE(run.Logged(c.consentLine));
        EXPECT_TRUE(run.Logged(TM + "OnInitialized: SDKs initialized successfully."));
        EXPECT_EQ(states[1]["scene"], 1);
        EXPECT_EQ(run.HasRecord("UserID"), c.userId);
        const auto init = run.Calls("mediation", "init");
        ASSERT_EQ(init.size(), 1u);
        EXPECT_EQ(init[0]["args"]["userId"].is_string(), c.userId);
    }
}

TEST(StartupTest, AConsentButtonCanOnlyBePressedWhileTheFormIsUp) {
    // The default device shows no form, so after two seconds the game scene is up and the error
    // lists its buttons. Adding, renaming or hiding a button there changes the expected text.
    const auto noForm = RunProgram("wait 2\npress consent_accept\n");
    EXPECT_EQ(noForm.exitCode, 2);
    ASSERT_EQ(noForm.OfType("error").size(), 1u);
    EXPECT_EQ(noForm.OfType("error")[0]["text"],
              "press: no button \"consent_accept\" is shown in this scene (shown: vibration, "
              "add_printer, merge, speed, bill, income, double_income; hidden: reward_claim, "
              "reward_close)");

    const auto answered =
        RunProgram("wait 1\npress consent_accept\nframes 2\npress consent_decline\n",
                   "--device " + Source("config/device/consent-form.json"));
    EXPECT_EQ(answered.exitCode, 2) << "the form is gone after the first answer";
    // A single call shows that the refused second press did not ask for consent again.
    EXPECT_EQ(answered.Calls("consent", "canRequestAds").size(), 1u);
}

TEST(StartupTest, WithoutAConsentManagerNothingStarts) {
    // Twenty seconds is far longer than the three in which a normal start reaches scene 1, so a
    // start that was only late would show up here.
    const auto run =
        RunInProcess("wait 20\nstate\n", [](json& s) { s["startup"]["consentManager"] = false; });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.Logged(TM + "Start: Permora Privacy Manager is not assigned."));
    for (const char* op : {"initialize"})
        EXPECT_TRUE(run.Calls("analytics", op).empty());
    EXPECT_TRUE(run.Calls("mediation", "init").empty());
    EXPECT_TRUE(run.Calls("social", "init").empty());
    EXPECT_TRUE(run.Calls("attribution", "start").empty());
    EXPECT_FALSE(run.Logged(TM + "OnInitialized: SDKs initialized successfully."));
    EXPECT_EQ(run.OfType("state")[0]["scene"], 0);
}

TEST(StartupTest, GoingOfflineShowsThePanelAndClosesTheAppTenSecondsLater) {
    // The network goes at 5 and the first state is taken at 5 + 56 = 61, with the panel up.
    // Closing is expected at 70, ten seconds after 60, while the second state would be due only at
    // 61 + 60 = 121 and so is never printed.
    const auto run = RunProgram("wait 5\nnetwork off\nwait 56\nstate\nwait 60\nstate\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const auto states = run.OfType("state");
    ASSERT_EQ(states.size(), 1u) << "the app closes before the second state";
    EXPECT_EQ(states[0]["offlinePanel"]["visible"], true);
    EXPECT_TRUE(run.Logged("Updated connection status: Internet connection is not available."));
    const auto close = run.Calls("android", "finishAndRemoveTask");
    ASSERT_FALSE(close.empty());
    EXPECT_NEAR(close[0]["t"].get<double>(), 70.0, 0.1);
    EXPECT_NEAR(run.lines.back()["t"].get<double>(), 70.0, 0.1) << "nothing runs after closing";
}

TEST(StartupTest, ComingBackOnlineBeforeTheGracePeriodEndsKeepsTheAppOpen) {
    // The network is off from 1 to 6. Those five seconds are longer than the check interval of 4,
    // so one check must fall inside them and show the panel. The next check comes four seconds
    // later, within the ten seconds of grace, and finds the network back. The last state at 36
    // lies well past the moment a close would have come.
    const auto run =
        RunInProcess("wait 1\nnetwork off\nwait 5\nstate\nnetwork on\nwait 30\nstate\n",
                     [](json& s) { s["startup"]["internetManager"]["checkInterval"] = 4; });
    EXPECT_EQ(run.exitCode, 0);
    const auto states = run.OfType("state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["offlinePanel"]["visible"], true);
    EXPECT_EQ(states[1]["offlinePanel"]["visible"], false);
    EXPECT_TRUE(run.Calls("android", "finishAndRemoveTask").empty());
}

TEST(StartupTest, TheSocialServiceCoveringTheGameStopsGameTime) {
    // "wait" counts real time (rt), not game time (t). Hidden at 2, the game stands still for
    // three seconds: rt reaches 5 while t stays at 2. After "show", one more second brings t to 3.
    const auto run = RunProgram("wait 2\nsocial hide\nwait 3\nstate\nsocial show\nwait 1\nstate\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const auto states = run.OfType("state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_NEAR(states[0]["t"].get<double>(), 2.0, 0.05);
    EXPECT_NEAR(states[0]["rt"].get<double>(), 5.0, 1e-6);
    EXPECT_NEAR(states[1]["t"].get<double>(), 3.0, 0.05);
}

TEST(StartupTest, StartupCommandsRejectBadArguments) {
    struct Case {
        const char* script;
        const char* text;
    };
    // "social hide" on the first frame comes before the service has started. The last case waits a
    // second first, so that the refusal is about the word "away" and not about the service.
    const Case cases[] = {
        {"network maybe\n", "network: takes on or off"},
        {"network\n", "network: takes on or off"},
        {"social hide\n", "social: the social service has not been started"},
        {"wait 1\nsocial away\n", "social: takes hide or show"},
    };
    for (const auto& c : cases) {
        const auto run = RunProgram(c.script);
        EXPECT_EQ(run.exitCode, 2) << c.script;
        const auto errors = run.OfType("error");
        ASSERT_EQ(errors.size(), 1u) << c.script;
        EXPECT_EQ(errors[0]["text"], c.text);
    }
}

TEST(StartupTest, BadAccountConfigurationStopsTheStartNamingTheField) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* message;
    };
    // The last case removes the whole social section, and the message still has to name the field
    // inside it, not just the section.
    const Case cases[] = {
        {"missing app key", [](json& p) { p["mediation"].erase("androidAppKey"); },
         "field \"mediation.androidAppKey\" is missing"},
        {"token not a text", [](json& p) { p["attribution"]["appToken"] = 12; },
         "field \"attribution.appToken\" must be a text"},
        {"unknown environment", [](json& p) { p["attribution"]["environment"] = "staging"; },
         "field \"attribution.environment\" must be \"production\" or \"sandbox\""},
        {"missing social id", [](json& p) { p.erase("social"); },
         "field \"social.appId\" is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept apart from the "run" folder, because RunProgram asks for that one afresh after this
        // file has been written.
        const auto dir = TestFolder("product");
        std::ifstream shipped(Source("config/product.json"));
        json product = json::parse(shipped);
        c.edit(product);
        const auto file = dir / "product.json";
        std::ofstream(file) << product.dump();
        const auto run = RunProgram("wait 1\nstate\n", "--product " + file.string());
        // A refused configuration ends with 1, a bad script command with 2. The complaint goes to
        // standard error with the file's path in front, and no state line shows that the script
        // never got going.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errors.find(file.string() + ": " + c.message), std::string::npos)
            << run.errors;
        EXPECT_TRUE(run.OfType("state").empty());
    }
}

TEST(StartupTest, BadWatchdogSettingsStopTheStart) {
    // Needs the run in this process, where the exception type can be seen; the program would only
    // give an exit code.
    EXPECT_THROW(RunInProcess("wait 1\n",
                              [](json& s) { s["startup"]["internetManager"]["gracePeriod"] = -1; }),
                 app::ConfigError);
}

TEST(StartupTest, EveryShippedDeviceProfileStarts) {
    for (const char* profile :
         {"default", "consent-form", "no-play-services", "no-fill", "offline"}) {
        SCOPED_TRACE(profile);
        // The scene number is left unchecked because it differs by profile: with consent-form
        // nobody presses a button here, so the game is still waiting at scene 0.
        const auto run =
            RunProgram("wait 3\nstate\n",
                       "--device " + Source(std::string("config/device/") + profile + ".json"));
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_TRUE(run.OfType("error").empty());
        EXPECT_EQ(run.OfType("state").size(), 1u);
    }
}

}  // namespace
