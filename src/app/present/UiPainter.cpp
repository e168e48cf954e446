/*
 * Turns the active UI into display list entries, walking the objects in draw order and letting a
 * skin shift, replace or add to what is drawn. For each object the image or slider comes first,
 * then its text, then its particle burst. A stack of open objects tracks whose subtree is still
 * being drawn, so the skin's finishing pass for an object lands on top of its descendants.
 */
#include "app/present/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/present/ParticleBurst.h"
#include "app/present/UiDrawOrder.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/UI.h"

namespace app {

namespace {

constexpr float MAX_CORNER_RADIUS = 28;
constexpr engine::Color SLIDER_TRACK{0.12f, 0.12f, 0.16f, 0.85f};
constexpr engine::Color SLIDER_FILL{0.30f, 0.85f, 0.40f, 1};
constexpr engine::Color SPARK_COLOR{1, 0.85f, 0.3f, 1};

// The walk starts at the object itself, so a button's own image dims along with its children. A
// button the skin exempts does not end the search: one further up can still dim the object.
bool UnderDisabledButton(engine::GameObject* object, const UiSkin& skin) {
    for (engine::Transform* t = object->transform(); t; t = t->parent())
        if (auto* button = t->gameObject()->GetComponent<engine::Button>();
            button && !button->interactable && skin.DimsWhenDisabled(*t->gameObject()))
            return true;
    return false;
}

bool IsAncestor(const engine::GameObject* ancestor, const engine::GameObject* object) {
    for (const engine::Transform* t = object->transform()->parent(); t; t = t->parent())
        if (t->gameObject() == ancestor)
            return true;
    return false;
}

struct Painted {
    const engine::GameObject* object;
    engine::RectTransform::Rect rect;
};

// Panels and bars that reach across the whole screen keep square corners.
float CornerRadius(const engine::RectTransform::Rect& r) {
    // One pixel of slack lets a rectangle that rounding left slightly short still count as full
    // width.
    if (r.width >= static_cast<float>(engine::Screen::width()) - 1)
        return 0;
    // A 100 by 50 box gets a radius of 10; a 300 by 200 one would get 40 and is capped at 28.
    return std::min(MAX_CORNER_RADIUS, std::min(r.width, r.height) * 0.2f);
}

void PaintSlider(const engine::Slider& slider, const engine::Image* image,
                 const engine::RectTransform::Rect& r, bool dim, const UiSkin& skin,
                 DisplayList& list) {
    const float span = slider.maxValue - slider.minValue;
    // A value of 4 in a range of 0 to 10 gives 0.4, so a 200 wide bar is filled for 80. An empty
    // range gives 0, avoiding a division by zero, and the outer clamp holds the skin's answer to
    // the same limits.
    const float fraction = std::clamp(
        skin.SliderFraction(
            *slider.gameObject(),
            span > 0 ? std::clamp((slider.value() - slider.minValue) / span, 0.0f, 1.0f) : 0.0f),
        0.0f, 1.0f);
    engine::Color track = SLIDER_TRACK, fill = SLIDER_FILL;
    if (image && image->enabled()) {
        fill = image->color;
        track = {fill.r * 0.3f, fill.g * 0.3f, fill.b * 0.3f, std::max(0.6f, fill.a)};
    }
    if (dim) {
        track = UiPainter::Dimmed(track);
        fill = UiPainter::Dimmed(fill);
    }
    const float radius = std::min(MAX_CORNER_RADIUS, r.height / 2);
    list.AddRect(r, track, radius);
    // The radius is held to half the filled width, so a nearly empty bar does not get corners
    // wider than itself.
    list.AddRect({r.x, r.y, r.width * fraction, r.height}, fill,
                 std::min(radius, r.width * fraction / 2));
}

}  // namespace

engine::Color UiPainter::Dimmed(engine::Color c) {
    return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.75f};
}

void UiPainter::Paint(const engine::World& world, DisplayList& list, UiSkin* given) {
    // A default skin stands in when none is given, so the code below needs no null checks.
    UiSkin plain;
    UiSkin& skin = given ? *given : plain;
    skin.BeginPaint(world);
    const double now = world.time().time;
    // Objects drawn whose subtree may still be drawing, outermost first.
    std::vector<Painted> open;
    // Finishes open objects from the innermost outwards until one is an ancestor of the next. With
    // A holding B and C, reaching C finishes B but leaves A open.
    auto closeUntil = [&](const engine::GameObject* next) {
        while (!open.empty() && !(next && IsAncestor(open.back().object, next))) {
            skin.PaintOver(*open.back().object, open.back().rect, list);
            open.pop_back();
        }
    };
    for (auto* object : UiDrawOrder(world)) {
        const auto* rect = object->GetComponent<engine::RectTransform>();
        if (!rect->enabled())
            continue;
        auto r = rect->ScreenRect();
        const engine::Vector2 shift = skin.Shift(*object);
        r.x += shift.x;
        r.y += shift.y;
        // Written as a negated test so that a NaN size is skipped as well. A skipped object is
        // never opened, yet its children are still visited on their own.
        if (!(r.width >= 0.5f && r.height >= 0.5f))
            continue;
        // Must come before this object draws anything, or the finishing pass of an earlier sibling
        // would land on top of it.
        closeUntil(object);
        open.push_back({object, r});
        const bool dim = UnderDisabledButton(object, skin);
        auto tint = [dim](engine::Color c) { return dim ? Dimmed(c) : c; };

        const auto* image = object->GetComponent<engine::Image>();
        if (const auto* slider = object->GetComponent<engine::Slider>();
            slider && slider->enabled())
            PaintSlider(*slider, image, r, dim, skin, list);
        else if (!skin.PaintImage(*object, r, dim, list) && image && image->enabled())
            list.AddRect(r, tint(image->color), CornerRadius(r));

        if (const auto* text = object->GetComponent<engine::Text>(); text && text->enabled()) {
            // The absolute value keeps the size positive when an object is mirrored by a negative
            // scale.
            const float size = text->fontSize * std::fabs(object->transform()->lossyScale().y) *
                               skin.TextSizeFactor(*object);
            list.AddText(r, skin.ShownText(*object, *text), size, tint(text->color));
        }
        if (const auto* particles = object->GetComponent<engine::ParticleSystem>();
            particles && particles->enabled()) {
            const float progress = ParticleBurstProgress(particles->lastPlayTime, now);
            // Small objects still get a burst reaching 60.
            const float reach = std::max(60.0f, std::max(r.width, r.height));
            AddParticleBurst(list, {r.x + r.width / 2, r.y + r.height / 2}, reach, reach * 0.12f,
                             SPARK_COLOR, progress,
                             ParticleBurstSeed(object->name(), particles->playCount));
        }
    }
    // With no next object everything still open is finished, the outermost last.
    closeUntil(nullptr);
}

}  // namespace app
