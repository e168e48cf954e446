#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Subscription.h"

namespace engine {
class GameObject;
}

namespace services {

class SimulatedConsentService;

// The simulated consent service's form on screen: it shows `panel` while the service's
// form is up and hides it when it goes. Its two buttons call Accept() and Decline(). It
// sits on an object that stays active, since the panel itself is inactive while hidden.
class SimulatedConsentForm : public engine::Component {
  public:
    engine::GameObject* panel = nullptr;

    void Accept();
    void Decline();

    void Awake() override;
    void OnDestroy() override;

  private:
    void Show(bool visible);

    std::shared_ptr<SimulatedConsentService> service;
    engine::Subscription subscription;
};

}  // namespace services
