#pragma once

#include <string>

#include "engine/Component.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace game {

class Bank;
class ButtonsManager;
class TapMoney;
class VibrationManager;

// What the five upgrade buttons share. A button sells one upgrade at `price`, saved under
// its own key; every purchase raises the price by a step chosen from the old price. A
// refresh shows the price as money text and the information text and enables the button
// while the upgrade is affordable and still has an effect. Buttons with a max state show
// `full` and "MAX" and stay disabled for the rest of the scene once their max condition
// holds at scene start or after a purchase. Holding the button down blocks play-field
// taps. The button's events are subscribed when it wakes; the `button` lives on this
// component's object.
class UpgradeButton : public engine::Component {
  public:
    Bank* bank = nullptr;
    ButtonsManager* buttonsManager = nullptr;
    engine::Text* priceText = nullptr;
    engine::Text* infoText = nullptr;
    engine::Button* button = nullptr;
    engine::GameObject* full = nullptr;
    float price;
    bool isMax = false;
    VibrationManager* vibrationManager = nullptr;
    TapMoney* tapMoney = nullptr;

    void SetButton();
    void FullFunction();
    void UpgradeAction();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    virtual const char* PriceKey() const = 0;

  protected:
    explicit UpgradeButton(float defaultPrice) : price(defaultPrice) {}

    virtual float NextPriceStep(float oldPrice) const = 0;
    virtual void ApplyUpgrade() = 0;
    virtual bool IsEnabled() const = 0;
    virtual std::string Information() const { return {}; }
    virtual bool HasMaxState() const { return true; }
    virtual bool IsMaxReached() const { return false; }

  private:
    int pointerDownListener = 0;
    int pointerUpListener = 0;
    int clickListener = 0;
};

// One row of a price-step table: prices strictly below `below` rise by `step`.
struct PriceBand {
    float below;
    float step;
};

// The step of the first band whose bound lies above `price`; `finalStep` above them all.
template <size_t N>
float PriceStepFrom(const PriceBand (&bands)[N], float finalStep, float price) {
    for (const auto& band : bands)
        if (price < band.below)
            return band.step;
    return finalStep;
}

}  // namespace game
