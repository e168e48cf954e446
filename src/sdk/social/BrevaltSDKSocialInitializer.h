#pragma once

#include "engine/Component.h"

namespace Brevalt::SDK {

// Starts the social service and records app activations. While the service covers the
// game, the game's time scale is 0 (everything timed by game time stands still); it is 1
// again when the game shows. The service's handlers need nothing of this component, so
// they keep working after its scene is gone.
class BrevaltSDKSocialInitializer : public engine::Component {
  public:
    void Initialize(bool hasConsent);

  private:
    static void InitCallback(bool enableTracking);
    static void OnHideGame(engine::World& game, bool isGameShown);
};

}  // namespace Brevalt::SDK
