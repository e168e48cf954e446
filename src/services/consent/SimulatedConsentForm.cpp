/*
 * Mirrors the simulated consent service's form state onto a panel and sends button presses back as
 * the user's choice.
 */
#include "services/consent/SimulatedConsentForm.h"

#include "engine/GameObject.h"
#include "services/consent/SimulatedConsentService.h"

namespace services {

void SimulatedConsentForm::Awake() {
    auto* current = SimulatedConsentService::Current();
    if (!current)
        return;  // another consent service is installed: it brings its own form
    // Shared ownership keeps the service and its event alive while this component is subscribed.
    service = current->shared_from_this();
    subscription = service->onFormVisibilityChanged.Subscribe([this](bool v) { Show(v); });
    // The form may have come up before the subscription, so the present state is applied once by
    // hand.
    Show(service->formVisible());
}

void SimulatedConsentForm::OnDestroy() {
    // The handler captures this component and the event lives in the service, so the subscription
    // ends before the service is released.
    subscription.Reset();
    service.reset();
}

void SimulatedConsentForm::Accept() {
    if (service)
        service->Choose(true);
}

void SimulatedConsentForm::Decline() {
    if (service)
        service->Choose(false);
}

void SimulatedConsentForm::Show(bool visible) {
    if (panel)
        panel->SetActive(visible);
}

}  // namespace services
