#include "sdk/events/AdEventTypes.h"

namespace Brevalt::SDK {

std::string AdActionName(AdAction action) {
    switch (action) {
        case AdAction::Undefined:
            return "Undefined";
        case AdAction::Clicked:
            return "Clicked";
        case AdAction::Show:
            return "Show";
        case AdAction::FailedShow:
            return "FailedShow";
        case AdAction::RewardReceived:
            return "RewardReceived";
        case AdAction::Request:
            return "Request";
        case AdAction::Loaded:
            return "Loaded";
    }
    return std::to_string(static_cast<int>(action));
}

std::string AdTypeName(AdType type) {
    switch (type) {
        case AdType::Undefined:
            return "Undefined";
        case AdType::Video:
            return "Video";
        case AdType::RewardedVideo:
            return "RewardedVideo";
        case AdType::Playable:
            return "Playable";
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::OfferWall:
            return "OfferWall";
        case AdType::Banner:
            return "Banner";
        case AdType::AppOpen:
            return "AppOpen";
    }
    return std::to_string(static_cast<int>(type));
}

}  // namespace Brevalt::SDK
