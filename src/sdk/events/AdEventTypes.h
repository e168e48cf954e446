#pragma once

#include <string>

#include "services/EnumNames.h"

namespace Brevalt::SDK {

// The ad-event and progression enumerations of the SDK's event interface. The numbers are
// the ones the analytics service takes; values are passed to it unchanged (the event
// manager checks at compile time that its enumerations list the same members).
enum class AdAction {
    Undefined = 0,
    Clicked = 1,
    Show = 2,
    FailedShow = 3,
    RewardReceived = 4,
    Request = 5,
    Loaded = 6
};

enum class AdType {
    Undefined = 0,
    Video = 1,
    RewardedVideo = 2,
    Playable = 3,
    Interstitial = 4,
    OfferWall = 5,
    Banner = 6,
    AppOpen = 7
};

enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

inline constexpr auto AD_ACTION_NAMES = std::to_array<services::EnumName<AdAction>>({
    {AdAction::Undefined, "Undefined"},
    {AdAction::Clicked, "Clicked"},
    {AdAction::Show, "Show"},
    {AdAction::FailedShow, "FailedShow"},
    {AdAction::RewardReceived, "RewardReceived"},
    {AdAction::Request, "Request"},
    {AdAction::Loaded, "Loaded"},
});
inline constexpr auto AD_TYPE_NAMES = std::to_array<services::EnumName<AdType>>({
    {AdType::Undefined, "Undefined"},
    {AdType::Video, "Video"},
    {AdType::RewardedVideo, "RewardedVideo"},
    {AdType::Playable, "Playable"},
    {AdType::Interstitial, "Interstitial"},
    {AdType::OfferWall, "OfferWall"},
    {AdType::Banner, "Banner"},
    {AdType::AppOpen, "AppOpen"},
});
inline constexpr auto PROGRESSION_STATUS_NAMES =
    std::to_array<services::EnumName<ProgressionStatus>>({
        {ProgressionStatus::Undefined, "Undefined"},
        {ProgressionStatus::Start, "Start"},
        {ProgressionStatus::Complete, "Complete"},
        {ProgressionStatus::Fail, "Fail"},
    });
static_assert(services::IsConsecutive(AD_ACTION_NAMES));
static_assert(services::IsConsecutive(AD_TYPE_NAMES));
static_assert(services::IsConsecutive(PROGRESSION_STATUS_NAMES));

// Member names; a number outside the list is written in decimal.
std::string AdActionName(AdAction action);
std::string AdTypeName(AdType type);

}  // namespace Brevalt::SDK
