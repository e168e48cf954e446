#pragma once

#include <optional>

#include "engine/AliveToken.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "services/consent/ConsentService.h"

namespace Brevalt::SDK {

// Runs the consent-management service's flow once, when its scene starts: update the
// consent information, show the form if the region needs one, then raise
// OnUserInteracted exactly once with whether ads may be requested (false on any error).
class BrevaltConsentPrivacyManager : public engine::Component {
  public:
    engine::Event<bool> OnUserInteracted;

    void Start() override;

  private:
    void OnConsentInfoUpdated(const std::optional<services::ConsentError>& error);
    void OnFormDismissed(const std::optional<services::ConsentError>& error);
    void Report(bool canRequestAds);

    // The service may answer after this component is gone; its handlers then do nothing.
    engine::AliveToken alive;
};

}  // namespace Brevalt::SDK
