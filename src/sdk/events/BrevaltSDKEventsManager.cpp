#include "sdk/events/BrevaltSDKEventsManager.h"

#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "sdk/Logger.h"
#include "services/analytics/AnalyticsService.h"

namespace Brevalt::SDK {

BrevaltSDKEventsManager* BrevaltSDKEventsManager::_instance = nullptr;

namespace {

services::AnalyticsService& Analytics() {
    return services::AnalyticsService::Current();
}

services::AnalyticsProgressionStatus ToAnalytics(ProgressionStatus status) {
    return static_cast<services::AnalyticsProgressionStatus>(status);
}

}  // namespace

BrevaltSDKEventsManager* BrevaltSDKEventsManager::Instance() {
    if (_instance)
        return _instance;
    auto& world = engine::World::Current();
    if (auto* existing = world.FindFirstObjectByType<BrevaltSDKEventsManager>(true)) {
        _instance = existing;
        world.DontDestroyOnLoad(existing->gameObject());
        return _instance;
    }
    auto* object = world.CreateObject("EventsManager");
    auto* manager = object->AddComponent<BrevaltSDKEventsManager>();
    // Awake may wait for a scene build in progress; the instance is taken now either way.
    _instance = manager;
    world.DontDestroyOnLoad(object);
    return _instance;
}

void BrevaltSDKEventsManager::Awake() {
    if (_instance && _instance != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    _instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

// An object destroyed before it ever woke gets no OnDestroy; the instance must not outlive it.
BrevaltSDKEventsManager::~BrevaltSDKEventsManager() {
    if (_instance == this)
        _instance = nullptr;
}

void BrevaltSDKEventsManager::OnDestroy() {
    if (_instance == this)
        _instance = nullptr;
}

BrevaltAttributionEvents* BrevaltSDKEventsManager::Attribution() {
    if (!attributionEvents && !missingAttributionReported) {
        missingAttributionReported = true;
        BREVALT_LOG_WARNING(
            "No attribution events component is attached; attribution events "
            "are not sent.");
    }
    return attributionEvents;
}

void BrevaltSDKEventsManager::SendAdEvents(AdAction adAction, AdType adType,
                                           const std::string& adProvider,
                                           const std::string& adReason, int64_t duration) {
    if (sendAnalyticsEvents)
        SendAnalyticsAdEvent(adAction, adType, adProvider, adReason, duration);
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->SendAdEvent(adAction, adType, adProvider, adReason, duration);
}

void BrevaltSDKEventsManager::SendDataEvents(
    const std::string& attributionToken, const std::string& eventName,
    const std::optional<PartnerParameters>& partnerParameters) {
    if (sendAnalyticsEvents) {
        if (partnerParameters) {
            services::AnalyticsService::CustomFields fields;
            for (const auto& [key, value] : *partnerParameters)
                fields[key] = value;
            Analytics().NewDesignEvent(eventName, fields, false);
        } else {
            Analytics().NewDesignEvent(eventName);
        }
    }
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->SendData(attributionToken, eventName, partnerParameters);
}

void BrevaltSDKEventsManager::SendLevelStartEvents(const std::string& levelName) {
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->LevelStarted(levelName);
}

void BrevaltSDKEventsManager::SendLevelCompleteEvents(const std::string& levelName) {
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->LevelCompleted(levelName);
}

void BrevaltSDKEventsManager::SendLevelCompleteLtvEvent(const std::string& levelName,
                                                        const std::string& levelCompleteEventToken,
                                                        float completionTime, float rewardedCount,
                                                        float interstitialCount, double revenue) {
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->LevelCompletedLtv(levelName, levelCompleteEventToken, completionTime,
                                           rewardedCount, interstitialCount, revenue);
}

void BrevaltSDKEventsManager::SendLevelCompleteThemeEvent(const std::string& themeName,
                                                          const std::string& themeEventToken) {
    if (sendAnalyticsEvents)
        SendAnalyticsThemeEvent(ProgressionStatus::Complete, themeName);
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->LevelCompletedTheme(themeName, themeEventToken);
}

void BrevaltSDKEventsManager::SendFirstActivationEvent(const std::string& firstActivationToken) {
    if (sendAnalyticsEvents)
        Analytics().NewProgressionEvent(ToAnalytics(ProgressionStatus::Complete),
                                        std::string("level_complete_0"));
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->SendFirstActivationEvent(firstActivationToken);
}

void BrevaltSDKEventsManager::SendAdImpressionsIntervalEvent(
    const std::string& impressionsIntervalToken, int32_t interval, double revenue) {
    if (sendAnalyticsEvents)
        SendAnalyticsImpressionsIntervalEvent(interval, revenue);
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->AdImpressionsInterval(impressionsIntervalToken, interval, revenue);
}

void BrevaltSDKEventsManager::SendLevelFailEvents(const std::string& levelName) {
    if (sendAnalyticsEvents)
        Analytics().NewProgressionEvent(ToAnalytics(ProgressionStatus::Fail), levelName);
}

void BrevaltSDKEventsManager::SendAnalyticsAdEvent(AdAction adAction, AdType adType,
                                                   const std::string& adProvider,
                                                   const std::string& adReason, int64_t duration) {
    engine::Log::Info(fmt::format("BrevaltSDK Sending Statlume ad event: {} {} {} {} {}",
                                  AdActionName(adAction), AdTypeName(adType), adProvider, adReason,
                                  duration));
    Analytics().NewAdEvent(static_cast<services::AnalyticsAdAction>(adAction),
                           static_cast<services::AnalyticsAdType>(adType), adProvider, adReason,
                           duration);
}

void BrevaltSDKEventsManager::SendAnalyticsThemeEvent(ProgressionStatus status,
                                                      const std::string& themeName) {
    Analytics().NewProgressionEvent(ToAnalytics(status), std::string("theme"), themeName);
}

void BrevaltSDKEventsManager::SendAnalyticsImpressionsIntervalEvent(int32_t interval,
                                                                    double revenue) {
    Analytics().NewDesignEvent(fmt::format("Ad_Impressions:Intervals:{}", interval),
                               static_cast<float>(revenue));
}

}  // namespace Brevalt::SDK
