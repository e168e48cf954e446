#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ConfigError.h"

namespace services {

// How the simulated ad network treats one ad format.
struct AdFormatProfile {
    bool fill = true;
    float loadDelay = 1.0f;     // seconds from load to loaded / failed
    float showLength = 5.0f;    // seconds an ad is on screen before it ends by itself
    bool watchToReward = true;  // rewarded: the user watches to the reward
    bool click = false;         // the user clicks the ad while it shows
    double revenue = 0.01;      // per impression, USD
    std::string network = "SimNetwork";
};

// The simulated phone: everything the outside services answer. Absent fields keep the
// defaults below (an online Android phone with Play services where ads fill).
struct DeviceProfile {
    // Out of line: g++ 12 inlines these initialisers into every `DeviceProfile{}` and then
    // warns that the strings it destroys on the unwinding path may be uninitialised.
    DeviceProfile();

    std::string name = "default";
    std::string platform = "android";
    bool network = true;

    struct Consent {
        bool formRequired = false;
        // What the user does with a form: "accept", "decline" or "wait" (for a press).
        std::string choice = "accept";
        bool canRequestAdsWithoutForm = true;
        std::optional<std::string> updateError;
        std::optional<std::string> formError;
        float updateDelay = 0.1f;  // seconds until the consent information is updated
        float formDelay = 1.0f;    // seconds the user takes with the form ("accept"/"decline")
    } consent;

    // null: Google Play services are missing, so no advertising id can be read.
    std::optional<std::string> advertisingId = "38400000-8cf0-11bd-b23e-10b96e40000d";
    std::vector<std::string> installedPackages{"com.android.chrome", "com.google.android.gms"};

    struct Mediation {
        bool initSuccess = true;
        int initErrorCode = 0;
        std::string initErrorMessage;
        float initDelay = 0.5f;
    } mediation;

    std::map<std::string, AdFormatProfile> ads{
        {"interstitial", {}},
        {"rewarded", {}},
        {"banner", {true, 1.0f, 0.0f, false, false, 0.001, "SimNetwork"}}};

    struct AdQuality {
        bool initSuccess = true;
        std::string initErrorMessage = "The ad-quality service failed to start";
        float initDelay = 0.3f;
    } adQuality;

    struct Social {
        bool initSuccess = true;
        float initDelay = 0.2f;
    } social;

    struct Analytics {
        std::map<std::string, std::string> remoteConfig;
        float remoteConfigDelay = 2.0f;  // seconds until the values are ready; < 0: never
    } analytics;

    nlohmann::json raw;  // the whole file as it was read

    // Reads a profile; throws ConfigError naming the file and the field on bad input.
    static DeviceProfile Load(const std::filesystem::path& file);
    static DeviceProfile FromJson(const nlohmann::json& json, const std::string& source);
    const AdFormatProfile& Ad(const std::string& format) const;
};

}  // namespace services
