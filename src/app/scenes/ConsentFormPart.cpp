/*
 * Builds the simulated consent form: a full-screen page with a title, a text and two buttons,
 * whose wording comes from the SDK settings. The form component sits on the root object and the
 * page is a child, so the page can be hidden while the component stays active. Each button passes
 * its press to the form, which also receives the page as its panel.
 */
#include "app/scenes/SceneParts.h"
#include "app/scenes/SdkSceneConfig.h"
#include "engine/UI.h"
#include "services/consent/SimulatedConsentForm.h"

namespace app {

namespace {

// Over the game's HUD, under the offline panel and full-screen ads.
constexpr int CONSENT_FORM_SORTING_ORDER = 1000;
constexpr engine::Color PAGE_TEXT_COLOR{0.12f, 0.12f, 0.16f, 1};

// Returns the object and not the Text, so a caller that wants another colour fetches the component
// from it, as the title and the page text do.
engine::GameObject* AddLabel(engine::World& world, engine::Transform* parent, const char* name,
                             const std::string& text, engine::Vector2 position,
                             engine::Vector2 size, float fontSize) {
    auto* label = world.CreateObject(name, parent);
    auto* rect = label->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    auto* t = label->AddComponent<engine::Text>(text);
    t->fontSize = fontSize;
    // The caption covers nearly the whole button, 740 by 130 of 760 by 150, and would otherwise
    // take its presses.
    t->raycastTarget = false;
    return label;
}

engine::Button* AddButton(engine::World& world, engine::Transform* parent, const char* name,
                          const std::string& caption, engine::Vector2 position,
                          engine::Color color) {
    auto* object = world.CreateObject(name, parent);
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = {760, 150};
    object->AddComponent<engine::Image>()->color = color;
    AddLabel(world, object->transform(), "Caption", caption, {0, 0}, {740, 130}, 52);
    return object->AddComponent<engine::Button>();
}

}  // namespace

void BuildConsentForm(engine::World& world, const SceneContext& context) {
    const SdkSceneConfig& config = context.settings.sdk;
    auto* root = world.CreateObject("ConsentForm");
    auto* form = root->AddComponent<services::SimulatedConsentForm>();

    auto* panel = world.CreateObject("ConsentFormPanel", root->transform());
    auto* panelRect = panel->AddComponent<engine::RectTransform>();
    panelRect->sizeDelta = {1080, 1920};
    panelRect->sortingOrder = CONSENT_FORM_SORTING_ORDER;
    panel->AddComponent<engine::Image>()->color = {0.97f, 0.97f, 0.97f, 1};
    // The page is almost white at 0.97, so the title and the text are set to a dark colour; the
    // button captions keep the default one.
    AddLabel(world, panel->transform(), "ConsentFormTitle", config.consentTitle, {0, 600},
             {960, 160}, 64)
        ->GetComponent<engine::Text>()
        ->color = PAGE_TEXT_COLOR;
    AddLabel(world, panel->transform(), "ConsentFormText", config.consentText, {0, 250}, {960, 500},
             44)
        ->GetComponent<engine::Text>()
        ->color = PAGE_TEXT_COLOR;
    auto* accept = AddButton(world, panel->transform(), "consent_accept", config.consentAccept,
                             {0, -350}, {0.16f, 0.42f, 0.86f, 1});
    auto* decline = AddButton(world, panel->transform(), "consent_decline", config.consentDecline,
                              {0, -550}, {0.55f, 0.55f, 0.6f, 1});
    accept->onClick.AddListener([form] { form->Accept(); });
    decline->onClick.AddListener([form] { form->Decline(); });
    // Only deactivated, with its scale left alone, so activating the page is enough to show it.
    panel->SetActive(false);
    form->panel = panel;
}

}  // namespace app
