#pragma once

#include <cstdint>
#include <memory>

#include "sdk/ads/AdParameter.h"

namespace BrevaltSDK::Ads {

// When a record of ad parameters applies, configured per scene: from `startingLevel` on,
// and only while the player has watched fewer than `requiredRewarded` rewarded ads (so a
// bracket with 0 never applies by its own fields).
struct AdBracket {
    int32_t startingLevel = 0;
    int32_t requiredRewarded = 0;
    std::shared_ptr<AdParameter> adParameter;
};

}  // namespace BrevaltSDK::Ads
