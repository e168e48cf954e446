#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Subscription.h"
#include "engine/Tween.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace Brevalt::SDK {

// An on/off switch: a knob that slides to `handleOnPosX` (on) or its negation (off) and a
// background coloured by state. A click on the switch's own Button flips it with an
// animation. `OnToggle` hears every new state before the look is updated, and may change
// `isToggled` again: the look follows the state as it is after the callback. The switch
// persists nothing. Woken without its knob or background, it names them and shows nothing.
class ToggleSwitch : public engine::Component {
  public:
    static constexpr float ANIMATION_SECONDS = 0.3f;

    engine::RectTransform* handle = nullptr;
    float handleOnPosX = 0;
    engine::RectTransform* backgroundTransform = nullptr;
    engine::Image* backgroundImage = nullptr;
    engine::Color backgroundOnColor{0.2f, 0.8f, 0.3f, 1};
    engine::Color backgroundOffColor{0.6f, 0.6f, 0.6f, 1};
    std::function<void(bool)> OnToggle;
    bool isToggled = false;

    void SetToggle(bool toggle, bool animate);
    void UpdateUI(bool toggled, bool animate);
    void AnimateUI(bool toggled);
    void SetUI(bool toggled);
    float GetHandlePosX(bool toggled) const { return toggled ? handleOnPosX : -handleOnPosX; }
    engine::Color GetBackgroundColor(bool toggled) const {
        return toggled ? backgroundOnColor : backgroundOffColor;
    }
    void OnPointerClick() { SetToggle(!isToggled, true); }

    void Awake() override;

  private:
    void StopAnimation();

    // Whether the knob and the background were there when the switch woke; without them
    // the switch keeps its state but shows nothing.
    bool wired = true;

    engine::TweenRef handleTween;
    engine::TweenRef colorTween;
    engine::Subscription clickListener;
};

}  // namespace Brevalt::SDK
