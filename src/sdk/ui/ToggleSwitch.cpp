#include "sdk/ui/ToggleSwitch.h"

#include "engine/GameObject.h"
#include "engine/UI.h"

namespace Brevalt::SDK {

void ToggleSwitch::Awake() {
    if (auto* button = GetComponent<engine::Button>())
        clickListener = button->onClick.Subscribe([this] { OnPointerClick(); });
}

void ToggleSwitch::OnDestroy() {
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.Unsubscribe(clickListener);
}

void ToggleSwitch::SetToggle(bool toggle, bool animate) {
    isToggled = toggle;
    if (OnToggle)
        OnToggle(toggle);
    UpdateUI(isToggled, animate);
}

void ToggleSwitch::UpdateUI(bool toggled, bool animate) {
    if (animate)
        AnimateUI(toggled);
    else
        SetUI(toggled);
}

void ToggleSwitch::StopAnimation() {
    // A quick second click must not leave the first animation fighting the second.
    if (handleTween)
        handleTween->Kill();
    if (colorTween)
        colorTween->Kill();
    handleTween.reset();
    colorTween.reset();
}

void ToggleSwitch::AnimateUI(bool toggled) {
    StopAnimation();
    if (handle)
        handleTween = engine::Tweens::AnchorPosX(handle, GetHandlePosX(toggled), ANIMATION_SECONDS);
    if (backgroundImage)
        colorTween = engine::Tweens::GraphicColor(backgroundImage, GetBackgroundColor(toggled),
                                                  ANIMATION_SECONDS);
}

void ToggleSwitch::SetUI(bool toggled) {
    StopAnimation();
    if (handle)
        handle->anchoredPosition.x = GetHandlePosX(toggled);
    if (backgroundImage)
        backgroundImage->color = GetBackgroundColor(toggled);
}

}  // namespace Brevalt::SDK
