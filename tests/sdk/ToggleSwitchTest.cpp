/*
 * Puts a toggle switch in a small simulated world and checks its state, callback, knob position
 * and background colour. The fixture wires the switch to a button, an image and a knob; the tests
 * flip it by a click or through SetToggle. Animated changes only progress while Seconds steps the
 * world, whereas changes without animation are read straight away.
 */
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "engine/World.h"
#include "sdk/ui/ToggleSwitch.h"

namespace Brevalt::SDK {
namespace {

class ToggleSwitchTest : public ::testing::Test {
  protected:
    ToggleSwitchTest() {
        engine::World::BuildScope scope(world);
        auto* object = world.CreateObject("switch");
        object->AddComponent<engine::RectTransform>();
        button = object->AddComponent<engine::Button>();
        background = object->AddComponent<engine::Image>();
        auto* knob = world.CreateObject("handle", object->transform());
        handle = knob->AddComponent<engine::RectTransform>();
        // The knob's starting x, -40, serves as the off position, opposite handleOnPosX at 40. The
        // y of 7 shows that sliding leaves the other axis alone.
        handle->anchoredPosition = {-40, 7};
        toggle = object->AddComponent<ToggleSwitch>();
        toggle->handle = handle;
        toggle->handleOnPosX = 40;
        toggle->backgroundImage = background;
        toggle->backgroundOnColor = on;
        toggle->backgroundOffColor = off;
    }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest whole frame, so 0.15 s gives 9 steps even if the
        // product falls just below 9.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i)
            world.Step(1.0 / 60);
    }

    engine::World world;
    engine::Color on{0, 1, 0, 1};
    engine::Color off{0.5f, 0.5f, 0.5f, 1};
    engine::Button* button;
    engine::Image* background;
    engine::RectTransform* handle;
    ToggleSwitch* toggle;
};

TEST_F(ToggleSwitchTest, AClickSlidesTheKnobAndFadesTheColourOverAThirdOfASecond) {
    std::vector<bool> heard;
    toggle->OnToggle = [&](bool v) { heard.push_back(v); };
    button->Click();
    EXPECT_TRUE(toggle->isToggled);
    EXPECT_EQ(heard, std::vector<bool>{true});
    // Nine frames leave the slide partway. Twelve more make 0.35 s, just past the third of a
    // second, so exact end values are due.
    Seconds(0.15);
    EXPECT_GT(handle->anchoredPosition.x, -40);
    EXPECT_LT(handle->anchoredPosition.x, 40);
    Seconds(0.2);
    EXPECT_FLOAT_EQ(handle->anchoredPosition.x, 40);
    EXPECT_FLOAT_EQ(handle->anchoredPosition.y, 7);
    EXPECT_EQ(background->color, on);
}

TEST_F(ToggleSwitchTest, WithoutAnimationTheLookChangesAtOnce) {
    toggle->SetToggle(true, false);
    EXPECT_FLOAT_EQ(handle->anchoredPosition.x, 40);
    EXPECT_EQ(background->color, on);
    toggle->SetToggle(false, false);
    EXPECT_FLOAT_EQ(handle->anchoredPosition.x, -40);
    EXPECT_EQ(background->color, off);
}

TEST_F(ToggleSwitchTest, TheLookFollowsTheStateAsTheCallbackLeftIt) {
    // The callback resets the state while SetToggle(true) is still running, so the look must be
    // taken from isToggled after the callback, not from the argument.
    toggle->OnToggle = [this](bool) { toggle->isToggled = false; };
    toggle->SetToggle(true, false);
    EXPECT_FALSE(toggle->isToggled);
    EXPECT_FLOAT_EQ(handle->anchoredPosition.x, -40);
    EXPECT_EQ(background->color, off);
}

TEST_F(ToggleSwitchTest, AQuickSecondClickEndsWhereTheSecondClickPoints) {
    button->Click();
    // Six frames in, the first slide is still under way, so the second must replace it rather than
    // run beside it.
    Seconds(0.1);
    button->Click();
    Seconds(0.4);
    EXPECT_FALSE(toggle->isToggled);
    EXPECT_FLOAT_EQ(handle->anchoredPosition.x, -40);
    EXPECT_EQ(background->color, off);
}

}  // namespace
}  // namespace Brevalt::SDK
