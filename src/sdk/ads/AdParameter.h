#pragma once

#include <cstdint>

namespace BrevaltSDK::Ads {

// The ad pacing numbers one bracket puts in force, configured per scene. Records are shared
// by reference: whoever holds the record in force sees its values.
struct AdParameter {
    // Seconds of the interstitial countdown.
    int32_t INTERSTITIAL_INTERVAL = 70;
    // Whether the countdown runs and interstitials show on their own.
    bool AUTO_SHOW_INTERSTITIAL = true;
    // Whether level interstitials are enabled (read by no rule of the pacing).
    bool LEVEL_INTERSTITIAL = false;
};

}  // namespace BrevaltSDK::Ads
