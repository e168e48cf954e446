#include "sdk/ui/ToggleSwitch.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "sdk/WiringCheck.h"

namespace Brevalt::SDK {

void ToggleSwitch::Awake() {
    // Both are checked, so that each missing one is named.
    const bool hasHandle = BREVALT_REQUIRE_WIRED(handle);
    wired = BREVALT_REQUIRE_WIRED(backgroundImage) && hasHandle;
    if (auto* button = GetComponent<engine::Button>())
        clickListener = button->onClick.Subscribe([this] { OnPointerClick(); });
}

void ToggleSwitch::SetToggle(bool toggle, bool animate) {
    isToggled = toggle;
    if (OnToggle)
        OnToggle(toggle);
    // Passes the member, not the argument: if the listener calls SetToggle(false, ...) during a
    // switch to on, the outer call also draws off.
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
    if (!wired)
        return;
    handleTween = world().tweens().AnchorPosX(handle, GetHandlePosX(toggled), ANIMATION_SECONDS);
    colorTween = world().tweens().GraphicColor(backgroundImage, GetBackgroundColor(toggled),
                                               ANIMATION_SECONDS);
}

void ToggleSwitch::SetUI(bool toggled) {
    // Needed here too, as a tween still running would overwrite the values set below.
    StopAnimation();
    if (!wired)
        return;
    handle->anchoredPosition.x = GetHandlePosX(toggled);
    backgroundImage->color = GetBackgroundColor(toggled);
}

}  // namespace Brevalt::SDK
