#pragma once

#include "engine/Component.h"

namespace engine {
class Camera;
class ParticleSystem;
}  // namespace engine

namespace game {

class Bank;

// A tap on the play field earns a coin: when the primary pointer goes down on the ground
// plane (not on UI, not while an upgrade button is held) the click effect plays at the
// tapped point and the bank gets `AddMoneyTap`. The ray goes through `cam`, or through
// the active view when `cam` is not the one showing. Woken without its bank or its click
// effect it names what is missing and ignores taps.
class TapMoney : public engine::Component {
  public:
    engine::ParticleSystem* clickEffect = nullptr;
    engine::Camera* cam = nullptr;
    Bank* bank = nullptr;
    // Set while an upgrade button is held down.
    bool isClicked = false;

    void Awake() override;
    void Update() override;

  private:
    engine::Camera* ViewCamera() const;

    bool wired = true;
};

}  // namespace game
