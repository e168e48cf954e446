#pragma once

#include <memory>
#include <optional>

#include "engine/Event.h"
#include "services/consent/ConsentService.h"

namespace services {

// The consent service of the simulated device. The profile decides whether the region
// needs a form, what the user chooses there (or "wait" for a choice made through
// Choose(), which the form panel's buttons and the runner's presses call) and which
// update or form errors occur. Nothing is remembered between runs.
class SimulatedConsentService : public ConsentService,
                                public std::enable_shared_from_this<SimulatedConsentService> {
  public:
    void Update(const ConsentRequestParameters& parameters, Completion onUpdated) override;
    void LoadAndShowConsentFormIfRequired(Completion onDismissed) override;
    bool CanRequestAds() override;
    ConsentStatus GetConsentStatus() override;

    // The user's answer on the form; false when no form is shown.
    bool Choose(bool accept);
    bool formVisible() const { return visible; }
    // Raised with true when the form comes up and with false when it goes.
    engine::Event<bool> onFormVisibilityChanged;

    // The simulated service in use, or null when another one is installed.
    static SimulatedConsentService* Current();

  private:
    void SetVisible(bool value);

    ConsentStatus status = ConsentStatus::Unknown;
    bool granted = false;
    bool visible = false;
    Completion pendingDismissal;
};

}  // namespace services
