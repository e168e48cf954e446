/*
 * Lays the reward window over a display list that already holds the game's UI: a dark band over
 * the play field, then the window's panel with its children, then, if no rewarded ad is ready, a
 * grey face where the claim button would be. Paint drives this: ShownPanel decides whether
 * anything is drawn, RewardedAdReady picks the claim button's face, and PaintSubtree repaints the
 * panel through the skin. Nothing is kept between calls, so each one reads the world afresh.
 */
#include "app/present/RewardPopup.h"

#include <algorithm>
#include <cmath>

#include "app/present/UiDrawOrder.h"
#include "app/present/UiPainter.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "game/ad/IntersetialWindowManager.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"
#include "sdk/mediation/AdUnitManager.h"
#include "services/mediation/SimulatedMediationAds.h"

namespace app {

namespace {

using Rect = engine::RectTransform::Rect;

constexpr engine::Color SLATE{0.34f, 0.36f, 0.42f, 1};
constexpr engine::Color SLATE_LIP{0.22f, 0.23f, 0.28f, 1};
constexpr engine::Color PALE{0.85f, 0.87f, 0.92f, 1};
// Canvas pixels of the darker edge left showing under the grey button's face.
constexpr float LIP = 12;

// An object counts as within itself, so callers that mean true descendants exclude that case
// themselves.
bool Within(const engine::GameObject* ancestor, const engine::GameObject* object) {
    for (const engine::Transform* t = object->transform(); t; t = t->parent())
        if (t->gameObject() == ancestor)
            return true;
    return false;
}

// Looks up through the parents so that a button's label and icon dim together with the button.
bool UnderDisabledButton(const engine::GameObject* object, const UiSkin& skin) {
    for (const engine::Transform* t = object->transform(); t; t = t->parent())
        if (const auto* button = t->gameObject()->GetComponent<engine::Button>();
            button && !button->interactable && skin.DimsWhenDisabled(*t->gameObject()))
            return true;
    return false;
}

const engine::GameObject* Named(const engine::World& world, const engine::GameObject* panel,
                                const char* name) {
    for (auto* object : world.Objects())
        if (!object->IsDestroyed() && object->activeInHierarchy() && object->name() == name &&
            Within(panel, object))
            return object;
    return nullptr;
}

// The panel and everything on it, as the UI painter draws them.
// `bare`: drawn without what is on it and the skin's marks over it (another face goes there).
void PaintSubtree(const engine::World& world, const engine::GameObject* panel, const UiSkin& skin,
                  const engine::GameObject* bare, DisplayList& list) {
    struct Open {
        const engine::GameObject* object;
        Rect rect;
    };
    // Objects whose descendants may still be coming, outermost first. The skin's marks go over an
    // object's children, so they wait here until the drawing order leaves that object.
    std::vector<Open> open;
    // Closes objects from the innermost outwards until one contains `next`; null closes them all.
    auto closeUntil = [&](const engine::GameObject* next) {
        while (!open.empty() &&
               !(next && next != open.back().object && Within(open.back().object, next))) {
            if (open.back().object != bare)
                skin.PaintOver(*open.back().object, open.back().rect, list);
            open.pop_back();
        }
    };
    for (auto* object : UiDrawOrder(world)) {
        if (!Within(panel, object) || !object->activeInHierarchy() ||
            (bare && object != bare && Within(bare, object)))
            continue;
        const auto* rect = object->GetComponent<engine::RectTransform>();
        if (!rect->enabled())
            continue;
        const Rect r = rect->ScreenRect();
        // Written as a negated test so that a NaN size is skipped as well.
        if (!(r.width >= 0.5f && r.height >= 0.5f))
            continue;
        closeUntil(object);
        open.push_back({object, r});
        const bool dim = UnderDisabledButton(object, skin);
        const auto* image = object->GetComponent<engine::Image>();
        // The flat rounded rectangle is the fallback for an image the skin did not paint. Its
        // corner is a fifth of the shorter side, at most 28: a 100 by 300 image gets 20.
        if (!skin.PaintImage(*object, r, dim, list) && image && image->enabled())
            list.AddRect(r, dim ? UiPainter::Dimmed(image->color) : image->color,
                         std::min(28.0f, std::min(r.width, r.height) * 0.2f));
        if (const auto* text = object->GetComponent<engine::Text>(); text && text->enabled()) {
            const float size = text->fontSize * std::fabs(object->transform()->lossyScale().y) *
                               skin.TextSizeFactor(*object);
            list.AddText(r, skin.ShownText(*object, *text), size,
                         dim ? UiPainter::Dimmed(text->color) : text->color);
        }
    }
    closeUntil(nullptr);
}

}  // namespace

const engine::GameObject* RewardPopup::ShownPanel(const engine::World& world) {
    const auto* window = world.FindFirstObjectByType<game::IntersetialWindowManager>(true);
    if (!window || !window->panel || !window->panel->activeInHierarchy())
        return nullptr;
    // A panel scaled down to almost no width counts as closed even while it is active.
    const auto* rect = window->panel->GetComponent<engine::RectTransform>();
    if (!rect || rect->ScreenRect().width < 1)
        return nullptr;
    return window->panel;
}

bool RewardPopup::RewardedAdReady(const engine::World& world) {
    // No ad unit, no current ad, or an ad without a simulator control all count as not ready.
    if (const auto* units = world.FindFirstObjectByType<Brevalt::SDK::AdUnitManager>(true))
        if (const auto& ad = units->GetCurrentRewardedAd())
            if (const auto* control = services::SimulatedMediationAds::Control(ad.get()))
                return control->ready();
    return false;
}

RewardPopup::Rect RewardPopup::DimmedField(const engine::World& world) {
    float bottom = 0;
    float top = static_cast<float>(engine::Screen::height());
    for (auto* object : world.Objects()) {
        if (object->IsDestroyed() || !object->activeInHierarchy())
            continue;
        // The highest top edge among the upgrade buttons becomes the band's bottom, and the lowest
        // balance text its top. With buttons reaching 300 and the balance starting at 1700, the
        // band is 1400 high from y 300.
        if (object->GetComponent<game::UpgradeButton>())
            if (const auto* rect = object->GetComponent<engine::RectTransform>()) {
                const Rect r = rect->ScreenRect();
                bottom = std::max(bottom, r.y + r.height);
            }
        if (const auto* bank = object->GetComponent<game::Bank>(); bank && bank->moneyText)
            if (const auto* rect =
                    bank->moneyText->gameObject()->GetComponent<engine::RectTransform>())
                top = std::min(top, rect->ScreenRect().y);
    }
    // Without room between the two, an empty rectangle avoids a negative height.
    if (top <= bottom)
        return {0, 0, 0, 0};
    return {0, bottom, static_cast<float>(engine::Screen::width()), top - bottom};
}

void RewardPopup::Paint(const engine::World& world, const UiSkin& skin, DisplayList& list) {
    const auto* panel = ShownPanel(world);
    if (!panel)
        return;
    list.AddRect(DimmedField(world), DIM);
    const bool ready = RewardedAdReady(world);
    // Null leaves the panel's own claim button in place, whether an ad is ready or no such button
    // is found.
    const auto* claim = ready ? nullptr : Named(world, panel, "reward_claim");
    PaintSubtree(world, panel, skin, claim, list);
    const auto* rect = claim ? claim->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect)
        return;
    const Rect r = rect->ScreenRect();
    const float radius = std::min(28.0f, r.height * 0.3f);
    list.AddRect(r, SLATE_LIP, radius);
    // Canvas y grows upwards, so raising the face by LIP uncovers the darker strip along the
    // bottom.
    list.AddRect({r.x, r.y + LIP, r.width, r.height - LIP}, SLATE, radius);
    list.AddText({r.x, r.y + LIP, r.width, r.height - LIP}, NO_AD_TEXT, r.height * 0.36f, PALE);
}

}  // namespace app
