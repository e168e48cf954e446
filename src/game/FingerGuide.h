#pragma once

#include "engine/Component.h"

namespace game {

// The one-time pointing-finger hint of the first screen. It is gone for good once the
// platform preference "FingerGuide" exists (it outlives a wiped save store); the first
// press anywhere writes "FingerGuide" = "OK" and removes the hint half a second later.
class FingerGuide : public engine::Component {
  public:
    static constexpr const char16_t* SEEN_KEY = u"FingerGuide";
    static constexpr float HIDE_DELAY = 0.5f;

    void Awake() override;
    void Update() override;

  private:
    bool dismissed = false;
};

}  // namespace game
