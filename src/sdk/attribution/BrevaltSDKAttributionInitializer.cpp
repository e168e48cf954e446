/*
 * Starts the attribution service from the component's settings, then forwards revenue from the
 * mediation service's impressions to it. The order matters: the token check comes first, and the
 * listener is added after the start, so no impression is passed on to a service that was not
 * started.
 */
#include "sdk/attribution/BrevaltSDKAttributionInitializer.h"

#include "engine/Log.h"
#include "services/mediation/MediationService.h"

namespace Brevalt::SDK {

void BrevaltSDKAttributionInitializer::Initialize() {
    if (appToken.empty()) {
        engine::Log::Error(
            "Tractiv App Token is not set. Please set the app token in the "
            "BrevaltTractivInitializer component.");
        return;
    }
    services::AttributionConfig config(appToken, environment);
    config.socialAppId = socialAppId;
    config.costDataInAttribution = true;
    config.logLevel = logLevel;
    services::AttributionService::Current().Start(config);
    // The lambda captures nothing, so it does not depend on this component staying alive. Each
    // call of Initialize adds a listener, so call it once.
    services::MediationService::Current().onImpressionDataReady.AddListener(
        [](const services::ImpressionData& data) { ImpressionDataReadyEvent(data); });
}

void BrevaltSDKAttributionInitializer::ImpressionDataReadyEvent(
    const services::ImpressionData& impressionData) {
    // An impression without revenue data has nothing to report.
    if (!impressionData.revenue)
        return;
    // Just the presence of revenue was tested, so an impression with a revenue of zero is still
    // reported.
    services::AttributionAdRevenue record(services::ATTRIBUTION_AD_REVENUE_SOURCE_MEDIATION);
    record.SetRevenue(*impressionData.revenue, "USD");
    record.network = impressionData.adNetwork;
    record.unit = impressionData.adFormat;
    record.placement = impressionData.placement;
    services::AttributionService::Current().TrackAdRevenue(record);
}

}  // namespace Brevalt::SDK
