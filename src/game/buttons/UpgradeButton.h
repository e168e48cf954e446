#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Subscription.h"
#include "game/EconomyTuning.h"
#include "game/buttons/FigureText.h"
#include "game/buttons/UpgradeKinds.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace game {

class Bank;
class ButtonsManager;
class GameEvents;
class TapMoney;
class VibrationManager;

// What the upgrade buttons share. A button sells one upgrade of its kind at `price`, saved
// under the kind's price key; every purchase raises the price by a step chosen from the old price.
// A refresh shows the price as money text and the information text and enables the button while the
// upgrade is affordable and still has an effect. Buttons with a max state show `full` and "MAX" and
// stay disabled for the rest of the scene once their max condition holds at scene start or after a
// purchase. Holding the button down blocks play-field taps. The button's events are subscribed when
// it wakes; the `button` lives on this component's object. A button woken without one of its
// references (`full` only where there is a max state, `infoText` only where there is information to
// show) names each missing one and never refreshes or sells.
class UpgradeButton : public engine::Component {
  public:
    Bank* bank = nullptr;
    ButtonsManager* buttonsManager = nullptr;
    engine::Text* priceText = nullptr;
    engine::Text* infoText = nullptr;
    engine::Button* button = nullptr;
    engine::GameObject* full = nullptr;
    float price;
    // The price rises by the step of the band the old price falls in.
    StepTable priceSteps;
    bool isMax = false;
    VibrationManager* vibrationManager = nullptr;
    TapMoney* tapMoney = nullptr;
    // Hears of every purchase; optional.
    GameEvents* gameEvents = nullptr;

    void SetButton();
    void FullFunction();
    void UpgradeAction();

    void Awake() override;
    void Start() override;

    const UpgradeKind& kind() const { return upgradeKind; }
    const char* PriceKey() const { return upgradeKind.priceKey.c_str(); }
    bool HasInformation() const { return upgradeKind.info != UpgradeInfo::None; }
    virtual bool HasMaxState() const { return true; }

  protected:
    // `owner` names the button in its wiring errors. The price starts at the kind's shipped
    // tuning until the scene hands the configured one.
    UpgradeButton(const UpgradeKind& kind, const char* owner)
        : price(kind.shipped.startPrice),
          priceSteps(kind.shipped.priceSteps),
          owner(owner),
          upgradeKind(kind) {}

    // Checks the references this button cannot work without, naming each missing one.
    virtual bool CheckWiring() const;
    virtual void ApplyUpgrade() = 0;
    virtual bool IsEnabled() const = 0;
    virtual std::string Information() const { return {}; }
    virtual bool IsMaxReached() const { return false; }

    // The button's class name, as its wiring errors name it.
    const char* const owner;

  private:
    const UpgradeKind& upgradeKind;
    engine::Subscription pointerDownListener;
    engine::Subscription pointerUpListener;
    engine::Subscription clickListener;
    bool wired = true;
    // Every change of money refreshes the button; its price changes only on a purchase.
    FigureText shownPrice;
};

}  // namespace game
