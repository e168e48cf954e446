/*
 * Logs the call and hands the start straight on to the analytics service, with no state kept in
 * between.
 */
#include "sdk/analytics/BrevaltSDKAnalyticsInitializer.h"

#include "engine/Log.h"
#include "services/analytics/AnalyticsService.h"

namespace Brevalt::SDK {

void BrevaltSDKAnalyticsInitializer::Initialize() {
    engine::Log::Info("[BrevaltSDK:Statlume] StatlumeSDKInitializer Initialize");
    services::AnalyticsService::Current().Initialize();
}

}  // namespace Brevalt::SDK
