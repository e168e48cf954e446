#pragma once

#include <optional>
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
// "$1", "x1.00", "2/50") and what the next purchase gives ("4.0 → 2.5 s"), the price on a
// price tag, the reason a button cannot be used ("merge first", "top note", "no pair",
// "all slots full", "no ad available"; a price it cannot pay is marked on its tag),
// a finished look for a button at its max, the boost's length, the boost button lit (not
// dimmed) with a clock on a dark pill while it runs and slate while no ad can be shown, a
// coin beside the balance with the income per second under it and an "x2" mark on it, the
// time left on the level bar, the loading bar as far as its count, an opaque reward window,
// a drawn pointing hand for the finger guide and a drawn vibration icon with its off
// stroke. Feedback (the money pop, a bought button's flash) comes from the GameFeedback it
// is given.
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
    // The count of a "Loading...N/M" text as a part of the whole; nullopt for another text.
    static std::optional<float> LoadedFraction(const std::string& loadingText);
    // Seconds as the level bar shows them left: "0:45 left", "12:00 left".
    static std::string TimeLeft(float seconds);
    float SliderFraction(const engine::GameObject& object, float fraction) const override;
    // The finger guide and its "TAP!" move with the scene while the view eases.
    engine::Vector2 Shift(const engine::GameObject& object) const override;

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
        FullBadge,
        LevelBar,
        LoadingBar,
    };
    // What one upgrade button says beside the game's own texts.
    struct Look {
        bool max = false;
        // Why it cannot be used other than its price (its tag is marked when only the price
        // stops it).
        std::string reason;
        bool affordable = true;
        // The figure after the next purchase, shown as "now → next"; empty for none.
        std::string next;
    };
    Look LookOf(const game::UpgradeButton& button, const engine::World& world) const;
    const Look* LookOfButton(const engine::GameObject& object) const;
    const Role* RoleOf(const engine::GameObject& object) const;
    void Assign(const engine::GameObject* object, Role role);

    bool IsHeld(const engine::GameObject& object) const;

    const GameFeedback& feedback;
    const engine::Button* held = nullptr;
    const engine::GameObject* guide = nullptr;
    engine::Vector2 guideShift{};
    std::unordered_map<const engine::GameObject*, Role> roles;
    // By the button's object, and by each of its texts.
    std::unordered_map<const engine::GameObject*, Look> looks;
    std::unordered_map<const engine::GameObject*, const engine::GameObject*> buttonOf;
    int slotCount = 0;
    bool rewardedReady = true;
    bool boostRunning = false;
    bool vibrationOff = false;
    float boostSeconds = 0;
    float incomePerSecond = 0;
    float levelSecondsLeft = -1;
    std::optional<float> loaded;
    double now = 0;
};

}  // namespace app
