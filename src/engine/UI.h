#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Tween.h"

namespace engine {

class GameObject;
class Transform;
class World;

// A screen rectangle of a UI element. Its centre sits at `anchor` (0..1 of the parent
// rectangle, or of the screen) plus `anchoredPosition`; its size is `sizeDelta`, both in
// screen pixels, times the object's scale.
class RectTransform : public Component {
  public:
    RectTransform() = default;
    RectTransform(Vector2 anchor, Vector2 anchoredPosition, Vector2 sizeDelta)
        : anchor(anchor), anchoredPosition(anchoredPosition), sizeDelta(sizeDelta) {}

    Vector2 anchor{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
    // Among UI trees (a RectTransform without a RectTransform above it), those with a higher
    // order are drawn over lower ones and take the pointer first; equal orders keep
    // creation order. Ignored below the top of a tree.
    int sortingOrder = 0;

    struct Rect {
        float x, y, width, height;  // bottom-left corner and size
        bool Contains(Vector2 p) const {
            return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
        }
    };
    Rect ScreenRect() const;
};

// Something drawn on the UI; a raycast target catches the pointer.
class Graphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
};

class Image : public Graphic {};

class Text : public Graphic {
  public:
    explicit Text(std::string initial = "") : text(std::move(initial)) {}
    std::string text;
    float fontSize = 48;
};

// A clickable control. Click() does nothing unless the button is interactable and live.
class Button : public Component {
  public:
    bool interactable = true;
    Event<> onClick;
    Event<> onPointerDown;
    Event<> onPointerUp;

    bool Click();
    void PointerDown() { onPointerDown.Invoke(); }
    void PointerUp() { onPointerUp.Invoke(); }
};

class Slider : public Component {
  public:
    float minValue = 0;
    float maxValue = 1;
    float value() const { return current; }
    void SetValue(float v);

  private:
    float current = 0;
};

// Present in a scene when its UI should take pointer input before the play field.
class EventSystem : public Component {
  public:
    // True when its world's primary pointer is over a live raycast-target graphic.
    bool IsPointerOverGameObject() const;
};

// A new UI object under `parent` (or at the top of the screen) with its rectangle.
GameObject* CreateUiObject(World& world, const std::string& name, Transform* parent, Vector2 anchor,
                           Vector2 position, Vector2 size);

}  // namespace engine
