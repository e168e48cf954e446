#pragma once

#include <string>

namespace Brevalt::SDK {

// The ad-event and progression enumerations of the SDK's event interface. The numbers are
// the ones the analytics service takes; values are passed to it unchanged.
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

// Member names; a number outside the list is written in decimal.
std::string AdActionName(AdAction action);
std::string AdTypeName(AdType type);

}  // namespace Brevalt::SDK
