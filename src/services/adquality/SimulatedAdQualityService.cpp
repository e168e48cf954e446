/*
 * Simulates the start of the ad-quality service: Initialize settles the outcome at once, then
 * reports it after the profile's delay, first to the call log and then to the listener.
 */
#include "services/adquality/SimulatedAdQualityService.h"

#include <optional>
#include <utility>

#include "services/ServiceCallLog.h"
#include "services/ServiceDelivery.h"
#include "services/SimulatedDevice.h"

namespace services {

void SimulatedAdQualityService::Initialize(const std::string& appKey,
                                           const AdQualityConfig& config) {
    ServiceCallLog::Call("adquality", "init", {{"appKey", appKey}});
    const auto& device = SimulatedDevice::Current();
    const auto& profile = device.profile().adQuality;
    // Stays empty on success. The first matching cause wins, so an empty key on an offline device
    // gives IllegalAppKey.
    std::optional<std::pair<AdQualityInitError, std::string>> failure;
    if (appKey.empty())
        failure = {{AdQualityInitError::IllegalAppKey, "The app key is empty"}};
    else if (!device.networkReachable())
        failure = {{AdQualityInitError::NoNetworkConnection, "No network connection"}};
    else if (!profile.initSuccess)
        failure = {{AdQualityInitError::ExceptionOnInit, profile.initErrorMessage}};

    // The captures are copies, with no reference to the device or this service, so either may be
    // replaced during the delay. A network change in that time does not alter the outcome.
    ServiceDelivery::After(profile.initDelay, [listener = config.initListener, failure] {
        if (failure) {
            ServiceCallLog::Notify(
                "adquality", "initFailed",
                {{"error", AdQualityInitErrorName(failure->first)}, {"message", failure->second}});
            if (listener)
                listener->AdQualitySdkInitFailed(failure->first, failure->second);
            return;
        }
        ServiceCallLog::Notify("adquality", "initSuccess");
        if (listener)
            listener->AdQualitySdkInitSuccess();
    });
}

}  // namespace services
