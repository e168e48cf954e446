#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/config/ConfigFile.h"
#include "sdk/ads/AdBracket.h"
#include "sdk/ads/AdsManager.h"

namespace app {

// The scene's ad pacing content, section "ads" of config/scene.json: the ads switch's
// thresholds, the ad brackets with their parameter records, and the ad managers' settings.
// Every field is optional and defaults to the value below. Parameter records may be
// named in "adParameters" and referred to by name from several brackets, which then share
// the very same record. Malformed fields fail with a ConfigError naming the file and the
// field.
struct AdPacingConfig {
    int32_t firstAdScene = BrevaltSDK::Ads::AdsManager::DEFAULT_FIRST_AD_SCENE;
    int32_t firstIntScene = BrevaltSDK::Ads::AdsManager::DEFAULT_FIRST_INT_SCENE;
    int32_t preInterstitialTimer = 0;
    bool adsDisabled = false;
    std::shared_ptr<BrevaltSDK::Ads::AdBracket> defaultAdBracket;
    std::vector<std::shared_ptr<BrevaltSDK::Ads::AdBracket>> adBrackets;

    bool interstitialEvents = true;
    bool resetOnSceneLoad = false;
    std::string autoShowReason = "Auto Show Interstitial";
    bool rewardedEvents = true;
    bool defaultBannerSize = true;
    int32_t bannerWidth = 320;
    int32_t bannerHeight = 50;

    static AdPacingConfig Read(const ConfigFile& scene);
};

}  // namespace app
