/*
 * Runs the consent flow as a small state machine driven by the device profile. Update settles
 * whether a form is needed, LoadAndShowConsentFormIfRequired shows it or answers without one, and
 * Choose records the answer and closes it. Completion handlers go through Deliver, so they run
 * from a scheduled delivery and are logged first. The handler of a visible form waits in
 * pendingDismissal until Choose takes it.
 */
#include "services/consent/SimulatedConsentService.h"

#include "services/ServiceCallLog.h"
#include "services/ServiceDelivery.h"
#include "services/SimulatedDevice.h"

namespace services {

namespace {

nlohmann::json ErrorJson(const std::optional<ConsentError>& error) {
    return error ? nlohmann::json(error->message) : nlohmann::json(nullptr);
}

void Deliver(const char* op, double delay, ConsentService::Completion handler,
             std::optional<ConsentError> error) {
    // The operation name is captured as a bare pointer, so it must outlive the delay; the callers
    // pass string literals.
    ServiceDelivery::After(delay, [op, handler = std::move(handler), error = std::move(error)] {
        ServiceCallLog::Notify("consent", op, {{"error", ErrorJson(error)}});
        if (handler)
            handler(error);
    });
}

}  // namespace

void SimulatedConsentService::Update(const ConsentRequestParameters&, Completion onUpdated) {
    ServiceCallLog::Call("consent", "update");
    const auto& consent = SimulatedDevice::Current().profile().consent;
    std::optional<ConsentError> error;
    // A failed update leaves the status as it was, so an earlier result still counts.
    if (consent.updateError) {
        error = ConsentError{*consent.updateError};
    } else if (status != ConsentStatus::Obtained) {
        // An answer already given is not reset by a later update. The status changes at once; only
        // the handler waits for the delay.
        status = consent.formRequired ? ConsentStatus::Required : ConsentStatus::NotRequired;
    }
    Deliver("updateComplete", consent.updateDelay, std::move(onUpdated), std::move(error));
}

void SimulatedConsentService::LoadAndShowConsentFormIfRequired(Completion onDismissed) {
    ServiceCallLog::Call("consent", "loadAndShowIfRequired");
    const auto& consent = SimulatedDevice::Current().profile().consent;
    if (status == ConsentStatus::Unknown) {
        Deliver("formDismissed", 0, std::move(onDismissed),
                ConsentError{"Consent information has not been updated"});
        return;
    }
    // Both NotRequired and Obtained end here without an error, so a user who has answered is not
    // asked again.
    if (status != ConsentStatus::Required) {
        Deliver("formDismissed", 0, std::move(onDismissed), std::nullopt);
        return;
    }
    if (consent.formError) {
        Deliver("formDismissed", 0, std::move(onDismissed), ConsentError{*consent.formError});
        return;
    }
    // There is room for one pending handler; going on would overwrite the first caller's and it
    // would never be called.
    if (visible) {
        Deliver("formDismissed", 0, std::move(onDismissed),
                ConsentError{"The consent form is already shown"});
        return;
    }
    // Stored before the form is shown, because a visibility handler may call Choose straight away.
    pendingDismissal = std::move(onDismissed);
    SetVisible(true);
    if (consent.choice != "wait") {
        // Anything other than "accept" or "wait" counts as a decline.
        const bool accept = consent.choice == "accept";
        std::weak_ptr<SimulatedConsentService> self = weak_from_this();
        ServiceDelivery::After(consent.formDelay, [self, accept] {
            // If a button was pressed during the delay, the form is gone and Choose returns false
            // without changing the answer.
            if (auto service = self.lock())
                service->Choose(accept);
        });
    }
}

bool SimulatedConsentService::CanRequestAds() {
    ServiceCallLog::Call("consent", "canRequestAds");
    switch (status) {
        case ConsentStatus::NotRequired:
            return SimulatedDevice::Current().profile().consent.canRequestAdsWithoutForm;
        // Obtained means the user answered, not that they agreed: after a decline, granted is
        // false and so is the result.
        case ConsentStatus::Obtained:
            return granted;
        default:
            return false;
    }
}

ConsentStatus SimulatedConsentService::GetConsentStatus() {
    ServiceCallLog::Call("consent", "consentStatus");
    return status;
}

bool SimulatedConsentService::Choose(bool accept) {
    if (!visible)
        return false;
    // The answer is recorded before the form is hidden, so visibility handlers already see the
    // final status.
    granted = accept;
    status = ConsentStatus::Obtained;
    SetVisible(false);
    auto handler = std::move(pendingDismissal);
    // A moved-from std::function has an unspecified state, so it is cleared explicitly.
    pendingDismissal = nullptr;
    Deliver("formDismissed", 0, std::move(handler), std::nullopt);
    return true;
}

void SimulatedConsentService::SetVisible(bool value) {
    // Listeners hear only of real changes, not of a repeated value.
    if (visible == value)
        return;
    visible = value;
    onFormVisibilityChanged.Invoke(value);
}

}  // namespace services
