#pragma once

#include <string>

#include "app/config/ConfigFile.h"

namespace app {

// The SDK's scene content, sections "startup" and "events" of config/scene.json: which
// start-up components the loading scene has, the connectivity watchdog's timing and its
// offline panel, the simulated consent form's texts, and which services the event fan-out
// reports to. Every field is optional and defaults to the value below. Malformed
// fields fail with a ConfigError naming the file and the field.
struct SdkSceneConfig {
    bool analyticsInitializer = true;
    bool socialInitializer = true;
    bool attributionInitializer = true;
    bool consentManager = true;
    bool appListFetcher = true;

    float checkInterval = 60;
    bool useGracePeriod = true;
    float gracePeriod = 10;
    bool isInternetCheckerEnabled = false;
    std::string offlinePanelText =
        "No internet connection.\nConnect to the internet to keep playing.";

    std::string consentTitle = "This app asks for your consent";
    std::string consentText =
        "We and our partners use your data to show personalised ads and to measure how the "
        "game is played.";
    std::string consentAccept = "Consent";
    std::string consentDecline = "Do not consent";

    bool sendAnalyticsEvents = true;
    bool sendAttributionEvents = true;

    static SdkSceneConfig Read(const ConfigFile& scene);
};

}  // namespace app
