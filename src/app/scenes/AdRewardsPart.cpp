/*
 * Adds the income boost button and the reward window to the world and connects them to the game
 * objects already there. BuildAdRewards looks up the Bank, LevelManager and GameEvents by type, so
 * whatever creates them has to run earlier. The boost button is built before the window because
 * the window's manager keeps a pointer to it. Clicks reach the game components through listeners
 * that capture raw pointers, and the world owns the objects.
 */
#include "app/scenes/SceneParts.h"
#include "engine/UI.h"
#include "game/GameEvents.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/ad/IntersetialWindowManager.h"
#include "game/bank/Bank.h"
#include "game/level/LevelManager.h"

namespace app {

namespace {

// The boost button sits at the right edge below the level bar; the reward window is a
// centred pop-up over the play field.
constexpr engine::Vector2 BOOST_BUTTON_FROM_TOP_RIGHT{150, 470};
constexpr engine::Vector2 BOOST_BUTTON_SIZE{220, 170};
constexpr engine::Vector2 REWARD_PANEL_SIZE{860, 760};
constexpr int BOOST_BUTTON_SORTING_ORDER = 1;
constexpr engine::Color BOOST_COLOR{0.95f, 0.62f, 0.12f, 1};
constexpr engine::Color AD_BADGE_COLOR{0.2f, 0.75f, 0.3f, 1};
constexpr engine::Color PANEL_COLOR{0.12f, 0.15f, 0.26f, 1};
constexpr engine::Color CLAIM_COLOR{0.2f, 0.75f, 0.3f, 1};
constexpr engine::Color CLOSE_COLOR{0.75f, 0.25f, 0.25f, 1};

engine::RectTransform* Place(engine::GameObject* object, engine::Vector2 anchor,
                             engine::Vector2 position, engine::Vector2 size) {
    return object->AddComponent<engine::RectTransform>(anchor, position, size);
}

// The label is not a raycast target, so a press on it goes to what lies beneath. Text that sticks
// out of a button therefore does not enlarge the area that can be pressed.
engine::Text* Label(engine::World& world, engine::GameObject* parent, const char* name,
                    const std::string& text, float fontSize, engine::Vector2 anchor,
                    engine::Vector2 position, engine::Vector2 size) {
    auto* object = world.CreateObject(name, parent->transform());
    Place(object, anchor, position, size);
    auto* label = object->AddComponent<engine::Text>(text);
    label->fontSize = fontSize;
    label->raycastTarget = false;
    return label;
}

// A null parent makes a root object. The Image is the graphic a press hits, so its raycastTarget
// is left alone here, unlike that of the labels and badges.
engine::Button* ButtonObject(engine::World& world, engine::GameObject* parent, const char* name,
                             engine::Color color, engine::Vector2 anchor, engine::Vector2 position,
                             engine::Vector2 size) {
    auto* object = world.CreateObject(name, parent ? parent->transform() : nullptr);
    Place(object, anchor, position, size);
    object->AddComponent<engine::Image>()->color = color;
    return object->AddComponent<engine::Button>();
}

// A small "AD" badge in the top-right corner of a button: the action needs a rewarded ad.
engine::GameObject* AdBadge(engine::World& world, engine::GameObject* button) {
    auto* badge = world.CreateObject("AdIcon", button->transform());
    Place(badge, {1, 1}, {-10, -10}, {70, 50});
    auto* image = badge->AddComponent<engine::Image>();
    image->color = AD_BADGE_COLOR;
    // The badge must not take the press meant for the button it sits on.
    image->raycastTarget = false;
    Label(world, badge, "AdIconText", "AD", 30, {0.5f, 0.5f}, {0, 0}, {70, 50});
    return badge;
}

game::DoubleIncomeButton* BuildDoubleIncome(engine::World& world, game::Bank* bank,
                                            const game::EconomyTuning& economy) {
    // The constant holds positive distances from the top-right corner. Offsets grow to the right
    // and upwards, so both are negated to move the button into the canvas.
    auto* button = ButtonObject(world, nullptr, "double_income", BOOST_COLOR, {1, 1},
                                {-BOOST_BUTTON_FROM_TOP_RIGHT.x, -BOOST_BUTTON_FROM_TOP_RIGHT.y},
                                BOOST_BUTTON_SIZE);
    auto* object = button->gameObject();
    // Drawn over the reward window, whose top edge reaches under it.
    object->GetComponent<engine::RectTransform>()->sortingOrder = BOOST_BUTTON_SORTING_ORDER;
    Label(world, object, "DoubleIncomeLabel", "x2\nINCOME", 44, {0.5f, 0.5f}, {0, 0},
          BOOST_BUTTON_SIZE);
    auto* boost = object->AddComponent<game::DoubleIncomeButton>();
    boost->bank = bank;
    boost->boostSeconds = economy.boostSeconds;
    boost->thisButton = button;
    boost->adIcon = AdBadge(world, object);
    // Anchored to the bottom edge with its centre 30 below it: at a height of 50 the timer spans 5
    // to 55 under the button, clear of the picture and its label.
    boost->txt = Label(world, object, "DoubleIncomeTimer", "", 40, {0.5f, 0}, {0, -30}, {220, 50});
    boost->txt->gameObject()->SetActive(false);
    // The raw pointer is valid for as long as the listener, since boost and the button sit on the
    // same object.
    button->onClick.AddListener([boost] { boost->ButtonAction(); });
    return boost;
}

void BuildRewardWindow(engine::World& world, game::Bank* bank, game::LevelManager* levels,
                       game::DoubleIncomeButton* boost, const game::EconomyTuning& economy) {
    // The manager stays active while its panel is hidden: its offer routines run on it.
    auto* window = world.CreateObject("IntersetialWindowManager")
                       ->AddComponent<game::IntersetialWindowManager>();
    window->bank = bank;
    window->levelManager = levels;
    window->doubleIncome = boost;
    window->tuning = economy.rewardWindow;

    auto* panel = world.CreateObject("RewardWindow");
    // With its centre 80 above the middle of the canvas and a height of 760, the panel reaches
    // from 300 below the middle to 460 above it.
    Place(panel, {0.5f, 0.5f}, {0, 80}, REWARD_PANEL_SIZE);
    panel->AddComponent<engine::Image>()->color = PANEL_COLOR;
    Label(world, panel, "RewardTitle", "FREE CASH", 72, {0.5f, 1}, {0, -110}, {700, 100});
    window->moneyText =
        Label(world, panel, "RewardAmount", "", 96, {0.5f, 0.5f}, {0, 40}, {700, 140});

    auto* claim =
        ButtonObject(world, panel, "reward_claim", CLAIM_COLOR, {0.5f, 0}, {0, 140}, {480, 140});
    Label(world, claim->gameObject(), "RewardClaimText", "CLAIM", 60, {0.5f, 0.5f}, {0, 0},
          {480, 140});
    AdBadge(world, claim->gameObject());
    // Here the captured manager sits on a different object from the button, so it must live at
    // least as long as the panel. The close button below depends on the same rule.
    claim->onClick.AddListener([window] { window->GetAction(); });

    // Low enough in the corner to stay clear of the boost button above the window.
    auto* close =
        ButtonObject(world, panel, "reward_close", CLOSE_COLOR, {1, 1}, {-70, -230}, {90, 90});
    Label(world, close->gameObject(), "RewardCloseText", "X", 56, {0.5f, 0.5f}, {0, 0}, {90, 90});
    close->onClick.AddListener([window] { window->Close(); });

    // The window starts hidden in two ways. Activating the panel is not enough to show it: at
    // scale 0 it is neither painted nor hit by a press, so its scale has to be raised too.
    panel->transform()->localScale = {0, 0, 0};
    panel->SetActive(false);
    window->panel = panel;
}

}  // namespace

// The events object is handed over last, after both parts exist. BuildRewardWindow returns
// nothing, which is why its manager is found again by type.
void BuildAdRewards(engine::World& world, const SceneContext& context) {
    auto* bank = world.FindFirstObjectByType<game::Bank>(true);
    auto* levels = world.FindFirstObjectByType<game::LevelManager>(true);
    auto* boost = BuildDoubleIncome(world, bank, context.economy);
    BuildRewardWindow(world, bank, levels, boost, context.economy);
    auto* events = world.FindFirstObjectByType<game::GameEvents>(true);
    boost->gameEvents = events;
    world.FindFirstObjectByType<game::IntersetialWindowManager>(true)->gameEvents = events;
}

}  // namespace app
