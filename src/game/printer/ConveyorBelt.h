#pragma once

#include "engine/Component.h"
#include "engine/Rendering.h"

namespace game {

// Scrolls a printer's belt texture in step with its print interval: one texture length
// every 3 x interval seconds of scaled time, towards negative V. The material is slot 1
// of the renderer on the belt's own object, taken when the belt starts.
class ConveyorBelt : public engine::Component {
  public:
    // Seconds per texture unit, negative: -3 x the print interval.
    float speed = 0;
    engine::MaterialRef mat;
    // Accumulated V offset; never wrapped.
    float y = 0;

    void ChangeSpeed(float interval) { speed = interval * -3.0f; }

    void Start() override;
    void Update() override;

  private:
    // `mat`'s offset, found once; the reference keeps that material alive meanwhile.
    engine::MaterialRef offsetOwner;
    engine::Vector2* offset = nullptr;
};

}  // namespace game
