#pragma once

#include "engine/Component.h"

namespace Brevalt::SDK {

// Starts the game-analytics service when the start-up asks it to. The service's account
// keys are its own configuration, so the start takes no arguments.
class BrevaltSDKAnalyticsInitializer : public engine::Component {
  public:
    void Initialize();
};

}  // namespace Brevalt::SDK
