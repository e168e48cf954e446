/*
 * Works out UI rectangles, tests the pointer against them, and guards clicks and slider values.
 * Rectangles are computed afresh on each query from the transform tree, so a change to an anchor,
 * a scale or the screen shows at the next call. The tween functions capture raw component pointers
 * and pass along the component's game object, so the tween must not run after that component is
 * freed.
 */
#include "engine/UI.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"

namespace engine {

RectTransform::Rect RectTransform::ScreenRect() const {
    Rect parent{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    // Ancestors without a RectTransform are skipped; the nearest one that has it resolves its own
    // parents by recursion.
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (auto* r = p->gameObject()->GetComponent<RectTransform>()) {
            parent = r->ScreenRect();
            break;
        }
    const Vector3 scale = transform()->lossyScale();
    const float w = sizeDelta.x * scale.x, h = sizeDelta.y * scale.y;
    // With a parent at x 0 and width 800, anchor 0.5, offset 10, size 100 and scale 2, the centre
    // is 410 and the left edge 310.
    const float cx = parent.x + anchor.x * parent.width + anchoredPosition.x;
    const float cy = parent.y + anchor.y * parent.height + anchoredPosition.y;
    return {cx - w / 2, cy - h / 2, w, h};
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled())
        return false;
    onClick.Invoke();
    return true;
}

void Slider::SetValue(float v) {
    // std::clamp requires minValue to be no greater than maxValue.
    current = std::clamp(v, minValue, maxValue);
}

bool EventSystem::IsPointerOverGameObject() const {
    World& world = this->world();
    const Vector2 p = world.input().position();
    for (auto* object : world.Objects()) {
        if (!object->activeInHierarchy())
            continue;
        auto* graphic = object->GetComponent<Graphic>();
        auto* rect = object->GetComponent<RectTransform>();
        if (!graphic || !rect || !graphic->raycastTarget || !graphic->enabled())
            continue;
        const auto r = rect->ScreenRect();
        // Contains() includes the edges, so an empty rectangle would otherwise catch a pointer
        // exactly on it.
        if (r.width > 0 && r.height > 0 && r.Contains(p))
            return true;
    }
    return false;
}

GameObject* CreateUiObject(World& world, const std::string& name, Transform* parent, Vector2 anchor,
                           Vector2 position, Vector2 size) {
    GameObject* object = world.CreateObject(name, parent);
    object->AddComponent<RectTransform>(anchor, position, size);
    return object;
}

// The UI's tweens, declared with the others on TweenManager.

TweenRef TweenManager::AnchorPosX(RectTransform* rect, float to, float duration) {
    return Float(
        rect->gameObject(), [rect] { return rect->anchoredPosition.x; },
        [rect](float v) { rect->anchoredPosition.x = v; }, to, duration);
}

TweenRef TweenManager::SliderValue(Slider* slider, float to, float duration) {
    return Float(
        slider->gameObject(), [slider] { return slider->value(); },
        [slider](float v) { slider->SetValue(v); }, to, duration);
}

TweenRef TweenManager::GraphicColor(Graphic* graphic, Color to, float duration) {
    return ColorTo(
        graphic->gameObject(), [graphic] { return graphic->color; },
        [graphic](Color c) { graphic->color = c; }, to, duration);
}

}  // namespace engine
