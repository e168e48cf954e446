/*
 * Turns pointer downs and ups into calls on the UI's buttons. ButtonAt picks the target, and the
 * button from the last press is kept until the lift. Its object may be destroyed in between, so
 * PointerUp compares the kept address with the live components before it calls the button, because
 * calling a deleted one would be undefined behaviour.
 */
#include "app/present/UiPointerRouter.h"

#include "app/present/UiDrawOrder.h"

namespace app {

engine::Button* UiPointerRouter::ButtonAt(const engine::World& world, engine::Vector2 p) {
    const auto order = UiDrawOrder(world);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        engine::GameObject* object = *it;
        const auto* rect = object->GetComponent<engine::RectTransform>();
        if (!rect->enabled())
            continue;
        const auto r = rect->ScreenRect();
        // Written as a negated test so that a NaN size is skipped as well as a zero or negative
        // one.
        if (!(r.width > 0 && r.height > 0) || !r.Contains(p))
            continue;
        if (const auto* graphic = object->GetComponent<engine::Graphic>()) {
            if (!graphic->enabled() || !graphic->raycastTarget)
                continue;
        } else if (!object->GetComponent<engine::Button>()) {
            continue;  // nothing on it can be hit
        }
        // Starts at the hit object itself; a disabled button is passed over, and one further up
        // may take the press.
        for (engine::Transform* t = object->transform(); t; t = t->parent())
            if (auto* button = t->gameObject()->GetComponent<engine::Button>();
                button && button->isActiveAndEnabled())
                return button;
        return nullptr;
    }
    return nullptr;
}

bool UiPointerRouter::StillThere(const engine::World& world, const engine::Button* button) {
    for (auto* object : world.Objects())
        if (!object->IsDestroyed())
            for (auto& c : object->Components())
                if (c.get() == button)
                    return true;
    return false;
}

void UiPointerRouter::PointerDown(const engine::World& world, engine::Vector2 p) {
    pressed = ButtonAt(world, p);
    if (pressed)
        pressed->PointerDown();
}

void UiPointerRouter::PointerUp(const engine::World& world, engine::Vector2 p) {
    engine::Button* button = pressed;
    // Cleared first, so a listener that asks held() during the calls below gets null.
    pressed = nullptr;
    if (!button || !StillThere(world, button))
        return;
    button->PointerUp();
    // the pointer-up listeners may have changed the UI: look again
    if (StillThere(world, button) && ButtonAt(world, p) == button)
        button->Click();
}

}  // namespace app
