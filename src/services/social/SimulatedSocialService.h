#pragma once

#include <memory>

#include "services/social/SocialService.h"

namespace services {

// The social service of the simulated device: a start completes after the profile's
// delay, initialized or not as the profile says. SetGameShown stands for the service
// covering the game (a login or share screen) and uncovering it.
class SimulatedSocialService : public SocialService,
                               public std::enable_shared_from_this<SimulatedSocialService> {
  public:
    bool IsInitialized() override;
    void ActivateApp() override;
    void Init(InitComplete onInitComplete, HideHandler onHideUnity) override;

    // Delivers the hide notification; false when the service was never started.
    bool SetGameShown(bool shown);
    int activations() const { return activationCount; }

    // The simulated service in use, or null when another one is installed.
    static SimulatedSocialService* Current();

  private:
    bool initialized = false;
    int activationCount = 0;
    HideHandler hideHandler;
};

}  // namespace services
