/*
 * Runs the consent manager against a simulated consent service and checks the flag it reports, the
 * status or error line it logs and the service calls it makes. StartManager adds the manager to
 * the fixture's world and collects its OnUserInteracted reports; a test then advances simulated
 * time and compares. The device profile decides how the service answers, so UseDevice has to come
 * before the manager is started. The last two tests cover an answer that comes late and a manager
 * destroyed before its answer.
 */
#include "SdkStartupFixture.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "sdk/privacy/BrevaltConsentPrivacyManager.h"
#include "services/consent/SimulatedConsentForm.h"
#include "services/consent/SimulatedConsentService.h"

using Brevalt::SDK::BrevaltConsentPrivacyManager;
using engine::LogLevel;

namespace {

class ConsentTest : public SdkStartupTest {
  protected:
    // Starts a consent manager and records every report it raises.
    void StartManager() {
        auto* manager = Add<BrevaltConsentPrivacyManager>("Privacy");
        // Attached before any further time is run, so a report raised in a later frame is not
        // missed.
        manager->OnUserInteracted.AddListener([this](bool flag) { reports.push_back(flag); });
    }
    // Keeps growing for the whole test, so a test that starts several managers has to clear it in
    // between.
    std::vector<bool> reports;
};

TEST_F(ConsentTest, NoFormNeededReportsTheServicesFlagAndNamesTheStatus) {
    StartManager();
    RunSeconds(1);
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_TRUE(log.Contains(
        LogLevel::Info, "BrevaltSDK User consent status: NotRequired | Can request ads: True"));
    // The exact list also fixes the order: the flag and the status are read only after the form
    // step, which is called even when no form is needed.
    EXPECT_EQ(CallOps("consent"), (std::vector<std::string>{"update", "loadAndShowIfRequired",
                                                            "canRequestAds", "consentStatus"}));
}

TEST_F(ConsentTest, EveryPathReportsExactlyOnce) {
    struct Case {
        const char* name;
        bool formRequired;
        const char* choice;
        // Decides the result only when no form is shown: the "user declines" case sets it to true
        // and still expects false.
        bool canRequestAdsWithoutForm;
        // A failed update ends the flow before the form is tried, so the form error case needs an
        // update that succeeds.
        std::optional<std::string> updateError, formError;
        bool expected;
        const char* line;
        LogLevel level;
    };
    const Case cases[] = {
        {"region needs no form, ads not allowed",
         false,
         "accept",
         false,
         {},
         {},
         false,
         "BrevaltSDK User consent status: NotRequired | Can request ads: False",
         LogLevel::Info},
        {"user accepts",
         true,
         "accept",
         true,
         {},
         {},
         true,
         "BrevaltSDK User consent status: Obtained | Can request ads: True",
         LogLevel::Info},
        {"user declines",
         true,
         "decline",
         true,
         {},
         {},
         false,
         "BrevaltSDK User consent status: Obtained | Can request ads: False",
         LogLevel::Info},
        {"update fails",
         true,
         "accept",
         true,
         "offline",
         {},
         false,
         "BrevaltSDK Error updating consent information: offline",
         LogLevel::Error},
        {"form fails",
         true,
         "accept",
         true,
         {},
         "no form",
         false,
         "BrevaltSDK Error showing privacy options form with error: no form",
         LogLevel::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services::DeviceProfile profile;
        profile.consent.formRequired = c.formRequired;
        profile.consent.choice = c.choice;
        profile.consent.canRequestAdsWithoutForm = c.canRequestAdsWithoutForm;
        profile.consent.updateError = c.updateError;
        profile.consent.formError = c.formError;
        UseDevice(profile);
        // Cleared after the device swap and before the start, so the comparisons below see this
        // case only; one report left over would make the list two long.
        reports.clear();
        log.Clear();
        calls.Clear();
        StartManager();
        RunSeconds(3);
        // Comparing the whole list checks the count as well as the value: no report or a second
        // one fails too.
        EXPECT_EQ(reports, std::vector<bool>{c.expected});
        EXPECT_TRUE(log.Contains(c.level, c.line));
        if (c.updateError) {
            EXPECT_TRUE(calls.Calls("consent", "loadAndShowIfRequired").empty())
                << "no form after a failed update";
        }
    }
}

TEST_F(ConsentTest, TheFormWaitsForTheUsersPressOnItsPanel) {
    services::DeviceProfile profile;
    profile.consent.formRequired = true;
    // With this choice the service gives no answer by itself, so only the button press below can
    // end the form.
    profile.consent.choice = "wait";
    UseDevice(profile);

    engine::GameObject* panel;
    engine::Button* decline;
    {
        // The form, panel and button are wired together before the first frame runs, so the form
        // already has its panel when the manager asks for it.
        engine::World::BuildScope scope(world);
        auto* root = world.CreateObject("ConsentForm");
        auto* form = root->AddComponent<services::SimulatedConsentForm>();
        panel = world.CreateObject("Panel", root->transform());
        decline = world.CreateObject("consent_decline", panel->transform())
                      ->AddComponent<engine::Button>();
        decline->onClick.AddListener([form] { form->Decline(); });
        // Hidden at first, so the active panel seen after 30 seconds must have been shown by the
        // form.
        panel->SetActive(false);
        form->panel = panel;
        StartManager();
    }
    RunSeconds(30);
    EXPECT_TRUE(reports.empty()) << "nothing is reported while the form is up";
    EXPECT_TRUE(panel->activeSelf());

    EXPECT_TRUE(decline->Click());
    Frames(2);
    EXPECT_EQ(reports, std::vector<bool>{false});
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(services::SimulatedConsentService::Current()->Choose(true))
        << "a choice without a form changes nothing";
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ConsentTest, AManagerGoneBeforeTheAnswerIsNotCalled) {
    auto* manager = Add<BrevaltConsentPrivacyManager>("Privacy");
    manager->OnUserInteracted.AddListener([this](bool flag) { reports.push_back(flag); });
    // One frame gets the manager going but is too short for the update to be answered. The missing
    // loadAndShowIfRequired call shows that the flow ends with the manager.
    Frames(1);
    engine::GameObject::Destroy(manager->gameObject());
    RunSeconds(2);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(calls.Calls("consent", "loadAndShowIfRequired").empty());
}

}  // namespace
