/*
 * Walks the consent service's chain of callbacks: the information update leads to the form, and
 * the form's end leads to Report. An error at either stage cuts the chain short and reports false,
 * so listeners get an answer on the failing paths too.
 */
#include "sdk/privacy/BrevaltConsentPrivacyManager.h"

#include <string>

#include "engine/Log.h"

namespace Brevalt::SDK {

void BrevaltConsentPrivacyManager::Start() {
    services::ConsentService::Current().Update(
        services::ConsentRequestParameters{},
        alive.Guard([this](const std::optional<services::ConsentError>& error) {
            OnConsentInfoUpdated(error);
        }));
}

void BrevaltConsentPrivacyManager::OnConsentInfoUpdated(
    const std::optional<services::ConsentError>& error) {
    if (error) {
        engine::Log::Error("BrevaltSDK Error updating consent information: " + error->message);
        Report(false);
        return;
    }
    // The callback is needed even when no form is shown, because a positive answer can only be
    // reported from OnFormDismissed.
    services::ConsentService::Current().LoadAndShowConsentFormIfRequired(alive.Guard(
        [this](const std::optional<services::ConsentError>& error) { OnFormDismissed(error); }));
}

void BrevaltConsentPrivacyManager::OnFormDismissed(
    const std::optional<services::ConsentError>& error) {
    if (error) {
        engine::Log::Error("BrevaltSDK Error showing privacy options form with error: " +
                           error->message);
        Report(false);
        return;
    }
    auto& consent = services::ConsentService::Current();
    // Read once, before the listeners run, so that the log line shows the same value they were
    // given.
    const bool canRequestAds = consent.CanRequestAds();
    Report(canRequestAds);
    engine::Log::Info(std::string("BrevaltSDK User consent status: ") +
                      services::ConsentStatusName(consent.GetConsentStatus()) +
                      " | Can request ads: " + (canRequestAds ? "True" : "False"));
}

void BrevaltConsentPrivacyManager::Report(bool canRequestAds) {
    if (!OnUserInteracted.Empty())
        OnUserInteracted.Invoke(canRequestAds);
}

}  // namespace Brevalt::SDK
