#pragma once

#include <string>

#include "app/present/DisplayList.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace app {

// How a front end dresses the World's UI without changing it: the UI painter asks its
// skin what to show for each object it paints. Every answer is read from the World as it
// is; a skin never writes to it. The defaults draw the UI as it is.
class UiSkin {
  public:
    using Rect = engine::RectTransform::Rect;
    virtual ~UiSkin() = default;

    // Once a paint, before the first object.
    virtual void BeginPaint(const engine::World&) {}
    // The text a Text object shows, and a factor on its size.
    virtual std::string ShownText(const engine::GameObject&, const engine::Text& text) const {
        return text.text;
    }
    virtual float TextSizeFactor(const engine::GameObject&) const { return 1; }
    // Whether a button that is not interactable is drawn dimmed.
    virtual bool DimsWhenDisabled(const engine::GameObject&) const { return true; }
    // Before an object's own drawing (every object, with an image or not): true when this
    // drew the object's image its own way, so the painter leaves it out.
    virtual bool PaintImage(const engine::GameObject&, const Rect&, bool dimmed,
                            DisplayList&) const {
        return false;
    }
    // The part of a Slider's track drawn filled (0..1), given the part its value fills.
    virtual float SliderFraction(const engine::GameObject&, float fraction) const {
        return fraction;
    }
    // How far from its own place an object is drawn (its pointer target stays where it is).
    virtual engine::Vector2 Shift(const engine::GameObject&) const { return {}; }
    // After an object and everything on it were drawn.
    virtual void PaintOver(const engine::GameObject&, const Rect&, DisplayList&) const {}
};

}  // namespace app
