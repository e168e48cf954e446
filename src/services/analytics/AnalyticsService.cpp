#include "services/analytics/AnalyticsService.h"

#include "services/ServiceSlot.h"
#include "services/analytics/SimulatedAnalyticsService.h"

namespace services {

namespace {
ServiceSlot<AnalyticsService, SimulatedAnalyticsService>& Slot() {
    static ServiceSlot<AnalyticsService, SimulatedAnalyticsService> slot;
    return slot;
}
}  // namespace

const char* AnalyticsAdActionName(AnalyticsAdAction action) {
    switch (action) {
        case AnalyticsAdAction::Undefined:
            return "Undefined";
        case AnalyticsAdAction::Clicked:
            return "Clicked";
        case AnalyticsAdAction::Show:
            return "Show";
        case AnalyticsAdAction::FailedShow:
            return "FailedShow";
        case AnalyticsAdAction::RewardReceived:
            return "RewardReceived";
        case AnalyticsAdAction::Request:
            return "Request";
        case AnalyticsAdAction::Loaded:
            return "Loaded";
    }
    return "Undefined";
}

const char* AnalyticsAdTypeName(AnalyticsAdType type) {
    switch (type) {
        case AnalyticsAdType::Undefined:
            return "Undefined";
        case AnalyticsAdType::Video:
            return "Video";
        case AnalyticsAdType::RewardedVideo:
            return "RewardedVideo";
        case AnalyticsAdType::Playable:
            return "Playable";
        case AnalyticsAdType::Interstitial:
            return "Interstitial";
        case AnalyticsAdType::OfferWall:
            return "OfferWall";
        case AnalyticsAdType::Banner:
            return "Banner";
        case AnalyticsAdType::AppOpen:
            return "AppOpen";
    }
    return "Undefined";
}

const char* AnalyticsProgressionStatusName(AnalyticsProgressionStatus status) {
    switch (status) {
        case AnalyticsProgressionStatus::Undefined:
            return "Undefined";
        case AnalyticsProgressionStatus::Start:
            return "Start";
        case AnalyticsProgressionStatus::Complete:
            return "Complete";
        case AnalyticsProgressionStatus::Fail:
            return "Fail";
    }
    return "Undefined";
}

AnalyticsService& AnalyticsService::Current() {
    return Slot().Get();
}

void AnalyticsService::Install(std::shared_ptr<AnalyticsService> service) {
    Slot().Install(std::move(service));
}

SimulatedAnalyticsService* SimulatedAnalyticsService::Current() {
    return Slot().GetSimulated();
}

}  // namespace services
