/*
 * Routes each reported occurrence to up to two receivers: the analytics service, fetched anew for
 * every call, and the attached attribution component. The public senders test the two flags
 * separately and call straight through, so nothing is queued or retried here. Enumerations bound
 * for analytics pass through ToAnalytics first, while attribution gets the SDK's own. Some events
 * have one receiver only: level start, completion and LTV go to attribution, level failure to
 * analytics. Instance() and Awake share _instance, and whichever runs first claims it.
 */
#include "sdk/events/BrevaltSDKEventsManager.h"

#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "sdk/Logger.h"
#include "services/analytics/AnalyticsService.h"

namespace Brevalt::SDK {

// A plain pointer that owns nothing. Instance() or Awake sets it; OnDestroy or the destructor
// clears it, but only when it points at the component going away.
BrevaltSDKEventsManager* BrevaltSDKEventsManager::_instance = nullptr;

namespace {

// Looks the service up on each use, so no reference to it is kept between sends.
services::AnalyticsService& Analytics() {
    return services::AnalyticsService::Current();
}

// The SDK's event enumerations and the analytics service's own must list the same members
// under the same numbers and names: the service gets the values unchanged. The tables are
// compared here, and each mapping switch (no default) makes the compiler name an SDK member
// the mapping lacks.
static_assert(services::SameMembers(AD_ACTION_NAMES, services::ANALYTICS_AD_ACTION_NAMES));
static_assert(services::SameMembers(AD_TYPE_NAMES, services::ANALYTICS_AD_TYPE_NAMES));
static_assert(services::SameMembers(PROGRESSION_STATUS_NAMES,
                                    services::ANALYTICS_PROGRESSION_STATUS_NAMES));

// The three overloads are chosen by argument type. A new SDK member needs a case here and an entry
// in both name tables, or the comparisons above stop the build.
constexpr services::AnalyticsAdAction ToAnalytics(AdAction action) {
    using services::AnalyticsAdAction;
    switch (action) {
        case AdAction::Undefined:
            return AnalyticsAdAction::Undefined;
        case AdAction::Clicked:
            return AnalyticsAdAction::Clicked;
        case AdAction::Show:
            return AnalyticsAdAction::Show;
        case AdAction::FailedShow:
            return AnalyticsAdAction::FailedShow;
        case AdAction::RewardReceived:
            return AnalyticsAdAction::RewardReceived;
        case AdAction::Request:
            return AnalyticsAdAction::Request;
        case AdAction::Loaded:
            return AnalyticsAdAction::Loaded;
    }
    // A number outside the members still goes through unchanged.
    return static_cast<AnalyticsAdAction>(action);
}

constexpr services::AnalyticsAdType ToAnalytics(AdType type) {
    using services::AnalyticsAdType;
    switch (type) {
        case AdType::Undefined:
            return AnalyticsAdType::Undefined;
        case AdType::Video:
            return AnalyticsAdType::Video;
        case AdType::RewardedVideo:
            return AnalyticsAdType::RewardedVideo;
        case AdType::Playable:
            return AnalyticsAdType::Playable;
        case AdType::Interstitial:
            return AnalyticsAdType::Interstitial;
        case AdType::OfferWall:
            return AnalyticsAdType::OfferWall;
        case AdType::Banner:
            return AnalyticsAdType::Banner;
        case AdType::AppOpen:
            return AnalyticsAdType::AppOpen;
    }
    // Reached only by a number without a case: a type of 9 matches nothing above and is passed on
    // as 9.
    return static_cast<AnalyticsAdType>(type);
}

constexpr services::AnalyticsProgressionStatus ToAnalytics(ProgressionStatus status) {
    using services::AnalyticsProgressionStatus;
    switch (status) {
        case ProgressionStatus::Undefined:
            return AnalyticsProgressionStatus::Undefined;
        case ProgressionStatus::Start:
            return AnalyticsProgressionStatus::Start;
        case ProgressionStatus::Complete:
            return AnalyticsProgressionStatus::Complete;
        case ProgressionStatus::Fail:
            return AnalyticsProgressionStatus::Fail;
    }
    return static_cast<AnalyticsProgressionStatus>(status);
}

}  // namespace

// Tries the cheapest source first: the stored pointer, then a component already in the world, then
// a new object. Later calls end at the first test until the instance is destroyed.
BrevaltSDKEventsManager* BrevaltSDKEventsManager::Instance() {
    if (_instance)
        return _instance;
    auto& world = engine::World::Current();
    // Covers a caller that arrives before an existing component's Awake. Taking that one keeps its
    // flags and attribution component, which a newly made manager would lack.
    if (auto* existing = world.FindFirstObjectByType<BrevaltSDKEventsManager>(true)) {
        _instance = existing;
        world.DontDestroyOnLoad(existing->gameObject());
        return _instance;
    }
    auto* object = world.CreateObject("EventsManager");
    auto* manager = object->AddComponent<BrevaltSDKEventsManager>();
    // Awake may wait for a scene build in progress; the instance is taken now either way.
    _instance = manager;
    // Repeated here although Awake does the same, because a delayed Awake would leave the object
    // unprotected if a scene load came first.
    world.DontDestroyOnLoad(object);
    return _instance;
}

void BrevaltSDKEventsManager::Awake() {
    // Instance() may already have stored this very component, so only a different one counts as a
    // duplicate. The early return leaves _instance with the earlier component.
    if (_instance && _instance != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    _instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

// An object destroyed before it ever woke gets no OnDestroy; the instance must not outlive it.
BrevaltSDKEventsManager::~BrevaltSDKEventsManager() {
    // Does nothing after a normal OnDestroy, which has already cleared the pointer, or for a
    // duplicate, which never held it.
    if (_instance == this)
        _instance = nullptr;
}

// A duplicate destroyed by Awake also ends up here; the comparison keeps it from clearing the
// surviving instance. Once the real one is cleared, the next Instance() call searches again.
void BrevaltSDKEventsManager::OnDestroy() {
    if (_instance == this)
        _instance = nullptr;
}

BrevaltAttributionEvents* BrevaltSDKEventsManager::Attribution() {
    // The pointer is read afresh on each call, so a component attached after the warning is used
    // from the next event on. The flag belongs to this instance and is never reset, which keeps
    // frequent events from flooding the log.
    if (!attributionEvents && !missingAttributionReported) {
        missingAttributionReported = true;
        BREVALT_LOG_WARNING(
            "No attribution events component is attached; attribution events "
            "are not sent.");
    }
    // May be null, so each caller tests the result before sending.
    return attributionEvents;
}

void BrevaltSDKEventsManager::SendAdEvents(AdAction adAction, AdType adType,
                                           const std::string& adProvider,
                                           const std::string& adReason, int64_t duration) {
    if (sendAnalyticsEvents)
        SendAnalyticsAdEvent(adAction, adType, adProvider, adReason, duration);
    // Attribution() is called only when its flag is set, so switching this half off also avoids
    // the warning about a missing component.
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->SendAdEvent(adAction, adType, adProvider, adReason, duration);
}

// The token is meant for attribution alone; analytics identifies the event by eventName.
void BrevaltSDKEventsManager::SendDataEvents(
    const std::string& attributionToken, const std::string& eventName,
    const std::optional<PartnerParameters>& partnerParameters) {
    if (sendAnalyticsEvents) {
        // Absent parameters and an empty set differ: without a value the name-only call is made,
        // while an empty set still takes the call with custom fields, passing none.
        if (partnerParameters) {
            // The service has its own field container, so the entries are copied over one by one.
            services::AnalyticsService::CustomFields fields;
            for (const auto& [key, value] : *partnerParameters)
                fields[key] = value;
            Analytics().NewDesignEvent(eventName, fields, false);
        } else {
            Analytics().NewDesignEvent(eventName);
        }
    }
    // Attribution receives the optional as it came and can itself tell absent parameters from
    // empty ones.
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->SendData(attributionToken, eventName, partnerParameters);
}

// Attribution only: sendAnalyticsEvents has no influence here, nor on the completion and LTV
// senders below.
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

// Analytics gets the theme's name with a Complete status; the token goes to attribution only.
void BrevaltSDKEventsManager::SendLevelCompleteThemeEvent(const std::string& themeName,
                                                          const std::string& themeEventToken) {
    if (sendAnalyticsEvents)
        SendAnalyticsThemeEvent(ProgressionStatus::Complete, themeName);
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->LevelCompletedTheme(themeName, themeEventToken);
}

void BrevaltSDKEventsManager::SendFirstActivationEvent(const std::string& firstActivationToken) {
    // Analytics has no separate activation event here: it is recorded as a completed progression
    // under the fixed name "level_complete_0", so renaming that text would split the recorded
    // series.
    if (sendAnalyticsEvents)
        Analytics().NewProgressionEvent(ToAnalytics(ProgressionStatus::Complete),
                                        std::string("level_complete_0"));
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->SendFirstActivationEvent(firstActivationToken);
}

// Both halves get the interval and revenue, but in different forms: analytics gets the interval
// inside the event name, attribution gets it as a number beside the token.
void BrevaltSDKEventsManager::SendAdImpressionsIntervalEvent(
    const std::string& impressionsIntervalToken, int32_t interval, double revenue) {
    if (sendAnalyticsEvents)
        SendAnalyticsImpressionsIntervalEvent(interval, revenue);
    if (sendAttributionEvents)
        if (auto* attribution = Attribution())
            attribution->AdImpressionsInterval(impressionsIntervalToken, interval, revenue);
}

// Analytics only: with sendAnalyticsEvents off, a failed level is reported nowhere.
void BrevaltSDKEventsManager::SendLevelFailEvents(const std::string& levelName) {
    if (sendAnalyticsEvents)
        Analytics().NewProgressionEvent(ToAnalytics(ProgressionStatus::Fail), levelName);
}

void BrevaltSDKEventsManager::SendAnalyticsAdEvent(AdAction adAction, AdType adType,
                                                   const std::string& adProvider,
                                                   const std::string& adReason, int64_t duration) {
    // Written before the service call, so the log shows the attempt, not its outcome. Members
    // appear by name and unknown numbers in decimal.
    engine::Log::Info(fmt::format("BrevaltSDK Sending Statlume ad event: {} {} {} {} {}",
                                  AdActionName(adAction), AdTypeName(adType), adProvider, adReason,
                                  duration));
    Analytics().NewAdEvent(ToAnalytics(adAction), ToAnalytics(adType), adProvider, adReason,
                           duration);
}

void BrevaltSDKEventsManager::SendAnalyticsThemeEvent(ProgressionStatus status,
                                                      const std::string& themeName) {
    // The fixed "theme" comes first and the theme's name second, which keeps themes apart from
    // progressions that pass a level name first.
    Analytics().NewProgressionEvent(ToAnalytics(status), std::string("theme"), themeName);
}

void BrevaltSDKEventsManager::SendAnalyticsImpressionsIntervalEvent(int32_t interval,
                                                                    double revenue) {
    // The interval becomes part of the event name, so 10 gives "Ad_Impressions:Intervals:10" and
    // each interval is an event of its own. Revenue is narrowed to float here, while attribution
    // receives the full double.
    Analytics().NewDesignEvent(fmt::format("Ad_Impressions:Intervals:{}", interval),
                               static_cast<float>(revenue));
}

}  // namespace Brevalt::SDK
