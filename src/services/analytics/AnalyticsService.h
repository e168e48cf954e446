#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "services/EnumNames.h"

namespace services {

// The analytics service's own enumerations; the numbers are the ones it takes.
enum class AnalyticsAdAction {
    Undefined = 0,
    Clicked = 1,
    Show = 2,
    FailedShow = 3,
    RewardReceived = 4,
    Request = 5,
    Loaded = 6
};
enum class AnalyticsAdType {
    Undefined = 0,
    Video = 1,
    RewardedVideo = 2,
    Playable = 3,
    Interstitial = 4,
    OfferWall = 5,
    Banner = 6,
    AppOpen = 7
};
enum class AnalyticsProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

inline constexpr auto ANALYTICS_AD_ACTION_NAMES = std::to_array<EnumName<AnalyticsAdAction>>({
    {AnalyticsAdAction::Undefined, "Undefined"},
    {AnalyticsAdAction::Clicked, "Clicked"},
    {AnalyticsAdAction::Show, "Show"},
    {AnalyticsAdAction::FailedShow, "FailedShow"},
    {AnalyticsAdAction::RewardReceived, "RewardReceived"},
    {AnalyticsAdAction::Request, "Request"},
    {AnalyticsAdAction::Loaded, "Loaded"},
});
inline constexpr auto ANALYTICS_AD_TYPE_NAMES = std::to_array<EnumName<AnalyticsAdType>>({
    {AnalyticsAdType::Undefined, "Undefined"},
    {AnalyticsAdType::Video, "Video"},
    {AnalyticsAdType::RewardedVideo, "RewardedVideo"},
    {AnalyticsAdType::Playable, "Playable"},
    {AnalyticsAdType::Interstitial, "Interstitial"},
    {AnalyticsAdType::OfferWall, "OfferWall"},
    {AnalyticsAdType::Banner, "Banner"},
    {AnalyticsAdType::AppOpen, "AppOpen"},
});
inline constexpr auto ANALYTICS_PROGRESSION_STATUS_NAMES =
    std::to_array<EnumName<AnalyticsProgressionStatus>>({
        {AnalyticsProgressionStatus::Undefined, "Undefined"},
        {AnalyticsProgressionStatus::Start, "Start"},
        {AnalyticsProgressionStatus::Complete, "Complete"},
        {AnalyticsProgressionStatus::Fail, "Fail"},
    });
static_assert(IsConsecutive(ANALYTICS_AD_ACTION_NAMES));
static_assert(IsConsecutive(ANALYTICS_AD_TYPE_NAMES));
static_assert(IsConsecutive(ANALYTICS_PROGRESSION_STATUS_NAMES));

// Member names, as the service writes them; "Undefined" for a number outside the list.
constexpr const char* AnalyticsAdActionName(AnalyticsAdAction action) {
    return NameOr(ANALYTICS_AD_ACTION_NAMES, action, "Undefined");
}
constexpr const char* AnalyticsAdTypeName(AnalyticsAdType type) {
    return NameOr(ANALYTICS_AD_TYPE_NAMES, type, "Undefined");
}
constexpr const char* AnalyticsProgressionStatusName(AnalyticsProgressionStatus status) {
    return NameOr(ANALYTICS_PROGRESSION_STATUS_NAMES, status, "Undefined");
}

// The game-analytics service: started once, then takes ad, design and progression events,
// and serves the app's remote configuration values once they have arrived. Its account
// keys are its own configuration. Notifications arrive on the main thread.
class AnalyticsService {
  public:
    using CustomFields = std::map<std::string, std::optional<std::string>>;

    virtual ~AnalyticsService() = default;

    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;

    virtual void NewAdEvent(AnalyticsAdAction action, AnalyticsAdType type,
                            const std::optional<std::string>& sdkName,
                            const std::optional<std::string>& placement, long long duration) = 0;
    virtual void NewDesignEvent(const std::optional<std::string>& eventId) = 0;
    virtual void NewDesignEvent(const std::optional<std::string>& eventId, float value) = 0;
    virtual void NewDesignEvent(const std::optional<std::string>& eventId,
                                const CustomFields& customFields, bool mergeFields) = 0;
    virtual void NewProgressionEvent(AnalyticsProgressionStatus status,
                                     const std::optional<std::string>& progression01) = 0;
    virtual void NewProgressionEvent(AnalyticsProgressionStatus status,
                                     const std::optional<std::string>& progression01,
                                     const std::optional<std::string>& progression02) = 0;

    // Whether the remote configuration has arrived.
    virtual bool IsRemoteConfigsReady() = 0;
    // The value under key as text; none before the values arrived or for an unknown key.
    virtual std::optional<std::string> GetRemoteConfigsValueAsString(const std::string& key) = 0;

    // Raised once when the remote configuration first arrives.
    engine::Event<> onRemoteConfigsReady;
    // Raised whenever the remote configuration arrives or is updated.
    engine::Event<> onRemoteConfigsUpdated;

    // The installed service, else the simulated one of the current device.
    static AnalyticsService& Current();
    static void Install(std::shared_ptr<AnalyticsService> service);
};

}  // namespace services
