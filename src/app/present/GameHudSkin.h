#pragma once

#include <string>
#include <unordered_map>

#include "app/present/GameFeedback.h"
#include "app/present/UiSkin.h"

namespace game {
class UpgradeButton;
}

namespace app {

// How the screen dresses the game's HUD, read from the game each paint and never written:
// one palette, rounded panels with shadows, units on the upgrade buttons ("$10", "4.0 s",
// "$1", "x1.00", "2/50"), the reason a button cannot be used ("merge first", "no ad
// available"), the boost button lit (not dimmed) with a clock on a dark pill while it runs,
// an "x2" mark on the money, an opaque reward window, a drawn pointing hand for the finger
// guide and a drawn vibration icon with its off stroke. Feedback (the money pop, a bought
// button's flash) comes from the GameFeedback it is given.
class GameHudSkin : public UiSkin {
  public:
    explicit GameHudSkin(const GameFeedback& feedback) : feedback(feedback) {}

    // The button the finger holds down, drawn pressed into its lip.
    void SetHeld(const engine::Button* button) { held = button; }

    void BeginPaint(const engine::World& world) override;
    std::string ShownText(const engine::GameObject& object,
                          const engine::Text& text) const override;
    float TextSizeFactor(const engine::GameObject& object) const override;
    bool DimsWhenDisabled(const engine::GameObject& object) const override;
    bool PaintImage(const engine::GameObject& object, const Rect& r, bool dimmed,
                    DisplayList& list) const override;
    void PaintOver(const engine::GameObject& object, const Rect& r,
                   DisplayList& list) const override;

    // The texts on the upgrade buttons as the player reads them.
    static std::string PriceWithUnit(const std::string& price);
    static std::string SpeedWithUnit(const std::string& seconds);

  private:
    enum class Role {
        UpgradeButton,
        Price,
        PrinterCount,
        Speed,
        Bill,
        Income,
        Money,
        Boost,
        BoostLabel,
        BoostClock,
        RewardPanel,
        RewardClaim,
        FingerGuide,
        Vibration,
        VibrationLabel,
        VibrationOff,
        RaisedButton,
    };
    const Role* RoleOf(const engine::GameObject& object) const;
    bool MergeFirstOn(const game::UpgradeButton& button) const;
    void Assign(const engine::GameObject* object, Role role);

    bool IsHeld(const engine::GameObject& object) const;

    const GameFeedback& feedback;
    const engine::Button* held = nullptr;
    std::unordered_map<const engine::GameObject*, Role> roles;
    int slotCount = 0;
    bool mergeFirst = false;
    bool rewardedReady = true;
    bool boostRunning = false;
    bool vibrationOff = false;
    double now = 0;
};

}  // namespace app
