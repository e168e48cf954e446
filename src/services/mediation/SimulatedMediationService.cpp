/*
 * Simulates the mediation service by logging each call, keeping the state that ad code can query,
 * and raising events. Init decides its outcome at once but delivers it after the profile's delay,
 * and only a successful delivery marks the service as started. Impressions take a separate path,
 * logged and then passed straight to the subscribers.
 */
#include "services/mediation/SimulatedMediationService.h"

#include "services/ServiceCallLog.h"
#include "services/ServiceDelivery.h"
#include "services/SimulatedDevice.h"

namespace services {

void SimulatedMediationService::TrackNetworkState(bool track) {
    ServiceCallLog::Call("mediation", "trackNetworkState", {{"track", track}});
}

void SimulatedMediationService::SetMetaData(const std::string& key, const std::string& value) {
    ServiceCallLog::Call("mediation", "setMetaData", {{"key", key}, {"value", value}});
}

void SimulatedMediationService::SetConsent(bool consent) {
    ServiceCallLog::Call("mediation", "setConsent", {{"consent", consent}});
    hasConsent = consent;
}

void SimulatedMediationService::Init(const std::string& appKey,
                                     const std::optional<std::string>& userId) {
    ServiceCallLog::Call("mediation", "init",
                         {{"appKey", appKey},
                          {"userId", userId ? nlohmann::json(*userId) : nlohmann::json(nullptr)}});
    // The key is kept even if this start goes on to fail.
    key = appKey;
    const auto& profile = SimulatedDevice::Current().profile().mediation;
    std::optional<MediationInitError> error;
    // The empty key is tested first, so its code wins over a failure set in the profile.
    if (appKey.empty())
        error = MediationInitError{MISSING_APP_KEY_CODE, "Init failed - the app key is empty"};
    else if (!profile.initSuccess)
        error = MediationInitError{profile.initErrorCode, profile.initErrorMessage};

    // Holding a shared pointer keeps the service alive until the delayed callback has run. This
    // requires the service to be owned by a shared_ptr.
    auto self = shared_from_this();
    // The outcome and the key are captured by value, since the caller's string may be gone by then
    // and later profile changes must not alter this start.
    ServiceDelivery::After(profile.initDelay, [self, error, appKey] {
        if (error) {
            ServiceCallLog::Notify("mediation", "initFailed",
                                   {{"code", error->code}, {"message", error->message}});
            self->onInitFailed.Invoke(*error);
            return;
        }
        // Set before the event is raised, so handlers already see initialized() as true. A later
        // failed start does not reset it.
        self->started = true;
        ServiceCallLog::Notify("mediation", "initSuccess", {{"appKey", appKey}});
        self->onInitSuccess.Invoke(MediationConfiguration{appKey});
    });
}

void SimulatedMediationService::SetPaused(bool paused) {
    ServiceCallLog::Call("mediation", "setPaused", {{"paused", paused}});
    isPaused = paused;
}

void SimulatedMediationService::DeliverImpressionData(const ImpressionData& data) {
    ServiceCallLog::Notify(
        "mediation", "impressionDataReady",
        {{"revenue", data.revenue ? nlohmann::json(*data.revenue) : nlohmann::json(nullptr)},
         {"adNetwork", data.adNetwork},
         {"adFormat", data.adFormat},
         {"placement", data.placement},
         {"adUnitId", data.adUnitId}});
    onImpressionDataReady.Invoke(data);
}

}  // namespace services
