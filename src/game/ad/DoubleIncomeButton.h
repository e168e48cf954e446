#pragma once

#include "engine/AliveToken.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "game/EconomyTuning.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace game {

class Bank;
class GameEvents;

// The double-income boost, bought with a rewarded ad: `boostSeconds` (180 as shipped) in which the
// bank doubles every note and tap. The time left counts down in real time while the game scene
// runs, shows as mm:ss, and is saved every 5 s ("IsDouble" = 1 and "IsDoubleTimer"), so a restart
// resumes it with at most 5 s given back (300 s when the time is missing). A click marks a request
// as pending (`isClick`) for 60 s of game time, which holds the reward window back. Woken
// without its bank, clock, button or badge it names what is missing and never boosts.
class DoubleIncomeButton : public engine::Component {
  public:
    static constexpr float SaveInterval = 5;
    static constexpr float FallbackTime = 300;
    static constexpr float ClickPendingTime = 60;
    static constexpr const char* KeyIsDouble = "IsDouble";
    static constexpr const char* KeyTimer = "IsDoubleTimer";
    static constexpr const char* AD_REASON = "interstitial_window";

    Bank* bank = nullptr;
    engine::Text* txt = nullptr;
    engine::Button* thisButton = nullptr;
    engine::GameObject* adIcon = nullptr;
    // The length of one boost.
    float boostSeconds = EconomyTuning::Shipped().boostSeconds;
    // Hears of the boost paid, started and ended; optional.
    GameEvents* gameEvents = nullptr;

    // Read by the reward window: the boost runs / a request is pending.
    bool isDouble = false;
    bool isClick = false;
    float timeValue = 0;

    void ButtonAction();
    void StartDouble();
    void FromStartDouble();
    void StopDouble();
    void SaveDoubleTimer();
    void DisplayTime(float timeToDisplay);

    void Awake() override;
    void Update() override;

  private:
    engine::Routine ClearClickLater();
    // Turns the boost on or off in the bank and on screen.
    void ShowBoost(bool running);

    float timerToSave = 0;
    bool wired = true;
    // Ad callbacks outlive the scene; they do nothing once this button is gone.
    engine::AliveToken alive;
};

}  // namespace game
