/*
 * Builds a full-screen ad page or a banner strip out of UI objects and takes it down again. A view
 * shares one State with the AdViewRoot component on its root object: the component refreshes the
 * countdown and clears the root pointer when the World takes the object, and the view checks that
 * pointer before destroying anything. Both factories make the root first and hang the badge and
 * labels under it. A tap on the close button only runs the given callback; the objects go through
 * Remove or the destructor.
 */
#include "services/mediation/SimulatedAdView.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace services {

struct SimulatedAdView::State {
    engine::GameObject* root = nullptr;  // null once the World has destroyed it
    // Set for a rewarded page only; interstitials and banners leave it null.
    engine::Text* status = nullptr;
    // In seconds of realtimeSinceStartup, the clock that Update compares it with.
    double rewardAt = 0;
    bool rewarded = false;
    bool granted = false;
};

namespace {

// 360 points wide at CANVAS_SCALE 3 gives 1080 units.
constexpr float CANVAS_WIDTH = 1080, CANVAS_HEIGHT = 1920;

// Lives on the view's root: keeps the countdown current and tells the view when the World
// takes the objects away.
class AdViewRoot : public engine::Component {
  public:
    explicit AdViewRoot(std::shared_ptr<SimulatedAdView::State> state) : state(std::move(state)) {}
    // Cleared here as well as in OnDestroy, so the pointer is null after either one has run.
    ~AdViewRoot() override { state->root = nullptr; }
    void OnDestroy() override { state->root = nullptr; }

    void Update() override {
        if (!state->rewarded || !state->status)
            return;
        state->status->text = StatusText(*state, world().time().realtimeSinceStartup);
    }

    static std::string StatusText(const SimulatedAdView::State& s, double now) {
        if (s.granted)
            return "Reward granted";
        const double left = s.rewardAt - now;
        // Rounds up, so 2.3 seconds left reads 3 and 0 appears only at the end. The small
        // subtraction absorbs floating-point noise: 5.0000001 left reads 5, not 6.
        const int seconds = left > 0 ? static_cast<int>(std::ceil(left - 1e-6)) : 0;
        return "Reward in " + std::to_string(seconds);
    }

  private:
    std::shared_ptr<SimulatedAdView::State> state;
};

engine::Image* AddImage(engine::GameObject* object, engine::Color color) {
    auto* image = object->AddComponent<engine::Image>();
    image->color = color;
    return image;
}

engine::Text* Label(engine::World& world, const std::string& name, engine::Transform* parent,
                    engine::Vector2 position, engine::Vector2 size, float fontSize,
                    std::string text, engine::Color color = {1, 1, 1, 1}) {
    auto* object = engine::CreateUiObject(world, name, parent, {0.5f, 0.5f}, position, size);
    auto* label = object->AddComponent<engine::Text>(std::move(text));
    label->fontSize = fontSize;
    label->color = color;
    // Text lets the pointer through; otherwise the "X", as large as its button, would take the tap
    // meant for it.
    label->raycastTarget = false;
    return label;
}

// The component holds the State by shared_ptr while the State holds the root by plain pointer, so
// there is no ownership cycle and the State outlives whichever of view and root goes first.
std::shared_ptr<SimulatedAdView::State> MakeRoot(engine::World& world, const std::string& name,
                                                 int sortingOrder, engine::Vector2 anchor,
                                                 engine::Vector2 position, engine::Vector2 size) {
    auto state = std::make_shared<SimulatedAdView::State>();
    auto* root = engine::CreateUiObject(world, name, nullptr, anchor, position, size);
    root->GetComponent<engine::RectTransform>()->sortingOrder = sortingOrder;
    engine::GameObject::DontDestroyOnLoad(root);
    root->AddComponent<AdViewRoot>(state);
    state->root = root;
    return state;
}

}  // namespace

// Returns null when there is no World, so the caller must check the result.
std::unique_ptr<SimulatedAdView> SimulatedAdView::Fullscreen(const AdInfo& info, bool rewarded,
                                                             double secondsToReward,
                                                             std::function<void()> onClose) {
    if (!engine::World::HasCurrent())
        return nullptr;
    auto& world = engine::World::Current();
    auto state =
        MakeRoot(world, rewarded ? "RewardedAdView" : "InterstitialAdView",
                 FULLSCREEN_SORTING_ORDER, {0.5f, 0.5f}, {}, {CANVAS_WIDTH, CANVAS_HEIGHT});
    auto* page = state->root->transform();
    // The page is a raycast target: taps meant for the game behind it stop here.
    AddImage(state->root, {0.06f, 0.06f, 0.09f, 1});

    auto* badge = engine::CreateUiObject(world, "AdLabel", page, {0, 1}, {110, -70}, {160, 80});
    AddImage(badge, {0.98f, 0.78f, 0.15f, 1})->raycastTarget = false;
    Label(world, "AdLabelText", badge->transform(), {}, {160, 80}, 46, "AD", {0.1f, 0.1f, 0.1f, 1});

    Label(world, "AdNetwork", page, {0, 260}, {960, 140}, 84, info.adNetwork);
    Label(world, "AdFormat", page, {0, 110}, {960, 100}, 56,
          rewarded ? "Rewarded ad" : "Interstitial ad", {0.75f, 0.78f, 0.85f, 1});
    state->rewarded = rewarded;
    const double now = world.time().realtimeSinceStartup;
    // Set before the label is made, because its first text is computed from it: with 5 seconds to
    // the reward the page opens with "Reward in 5" instead of 0.
    state->rewardAt = now + secondsToReward;
    if (rewarded)
        state->status = Label(world, "AdCountdown", page, {0, -120}, {960, 120}, 64,
                              AdViewRoot::StatusText(*state, now), {0.55f, 0.95f, 0.55f, 1});

    auto* close = engine::CreateUiObject(world, "ad_close", page, {1, 1}, {-90, -90}, {120, 120});
    AddImage(close, {0.85f, 0.85f, 0.88f, 1});
    Label(world, "AdCloseText", close->transform(), {}, {120, 120}, 64, "X", {0.1f, 0.1f, 0.1f, 1});
    close->AddComponent<engine::Button>()->onClick.AddListener(std::move(onClose));
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SimulatedAdView>(new SimulatedAdView(std::move(state)));
}

std::unique_ptr<SimulatedAdView> SimulatedAdView::Banner(const AdInfo& info,
                                                         const BannerConfig& config) {
    if (!engine::World::HasCurrent())
        return nullptr;
    auto& world = engine::World::Current();
    const engine::Vector2 size{config.size.width * CANVAS_SCALE, config.size.height * CANVAS_SCALE};
    const bool top = config.position == BannerPosition::TopCenter;
    // The offset is to the strip's centre, hence the half height. A 50-point banner is 150 units
    // high: its centre sits 290 + 75 = 365 above the bottom edge, or 200 + 75 = 275 below the top.
    const engine::Vector2 position{
        0, top ? -(BANNER_TOP_CLEARANCE + size.y / 2) : BANNER_BOTTOM_CLEARANCE + size.y / 2};
    auto state = MakeRoot(world, "BannerAdView", BANNER_SORTING_ORDER, {0.5f, top ? 1.0f : 0.0f},
                          position, size);
    AddImage(state->root, {0.93f, 0.93f, 0.96f, 1});
    auto* page = state->root->transform();
    auto* badge = engine::CreateUiObject(world, "AdLabel", page, {0, 0.5f}, {50, 0}, {80, 50});
    AddImage(badge, {0.98f, 0.78f, 0.15f, 1})->raycastTarget = false;
    Label(world, "AdLabelText", badge->transform(), {}, {80, 50}, 30, "AD", {0.1f, 0.1f, 0.1f, 1});
    // Narrowed and shifted to clear the badge: on a 960-unit strip the text is 840 wide and starts
    // 100 units from the left, while the badge ends at 90.
    Label(world, "BannerText", page, {40, 0}, {size.x - 120, size.y}, 40,
          info.adNetwork + " banner " + std::to_string(config.size.width) + "x" +
              std::to_string(config.size.height),
          {0.15f, 0.15f, 0.2f, 1});
    return std::unique_ptr<SimulatedAdView>(new SimulatedAdView(std::move(state)));
}

void SimulatedAdView::Remove() {
    // The root pointer stays set here; AdViewRoot clears it when the object really goes.
    if (state->root && !state->root->IsDestroyed())
        engine::GameObject::Destroy(state->root);
}

SimulatedAdView::~SimulatedAdView() {
    // The ad object may be released while the World frees objects: leave the page to the
    // World's next notification instead of destroying objects from in there.
    if (state->root && !state->root->IsDestroyed())
        state->root->world().Post([state = state] {
            // Checked again because the World may have destroyed the root between the post and
            // this call. The captured copy keeps the State alive after the view is gone.
            if (state->root && !state->root->IsDestroyed())
                engine::GameObject::Destroy(state->root);
        });
}

void SimulatedAdView::ShowRewardGranted() {
    // The flag stays set, so later updates keep the granted text instead of returning to the
    // countdown.
    state->granted = true;
    if (state->status)
        state->status->text =
            AdViewRoot::StatusText(*state, state->status->world().time().realtimeSinceStartup);
}

}  // namespace services
