#pragma once

#include <string>

#include "engine/AliveToken.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "game/EconomyTuning.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class Bank;
class DoubleIncomeButton;
class GameEvents;
class LevelManager;

// The reward window: `firstOfferAfter` (real time) after the scene starts, and
// `repeatAfter` after each dismissal, it offers `rewardPerLevel` x the current level (as
// shipped 25 s, 150 s and 2500), paid when the player watches a rewarded ad. While it is
// open the level countdown stands still. It is never offered while the double-income boost
// runs or a boost request is pending: a pending request at the first offer ends all offers
// for the scene; at a repeat it waits the repeat delay again. The panel is scaled to zero
// (and inactive) while closed. Woken without its level timer, bank, panel, reward text or
// boost button it names what is missing and never offers.
class IntersetialWindowManager : public engine::Component {
  public:
    static constexpr float FirstShowTime = 0.35f;
    static constexpr float RepeatShowTime = 0.5f;
    static constexpr float HideTime = 0.5f;
    static constexpr float OpenScale = 1.1f;
    static constexpr const char* AD_REASON = "interstitial_window";

    LevelManager* levelManager = nullptr;
    Bank* bank = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Text* moneyText = nullptr;
    DoubleIncomeButton* doubleIncome = nullptr;
    RewardWindowTuning tuning = EconomyTuning::Shipped().rewardWindow;
    // Hears of every reward paid; optional.
    GameEvents* gameEvents = nullptr;
    // The reward on offer.
    float price = 0;

    // The claim button: a rewarded ad pays GiveRW; without an ad the window stays open.
    void GetAction();
    void GiveRW();
    // The close button.
    void Close();
    void StartAgainCounter();
    static std::string FormatMoney(float value);

    bool IsOpen() const { return open; }

    void Awake() override;
    void Start() override;

  private:
    engine::Routine FirstOffer();
    engine::Routine RepeatCounter();
    void Offer(float showTime);
    void TweenPanel(float scale, float duration, engine::Ease ease);

    bool open = false;
    bool wired = true;
    engine::RoutineId repeatCounter = 0;
    engine::TweenRef panelTween;
    // Ad callbacks outlive the scene; they do nothing once this window is gone.
    engine::AliveToken alive;
};

}  // namespace game
