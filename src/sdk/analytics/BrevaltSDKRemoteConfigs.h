#pragma once

namespace Brevalt::SDK {

// The keys under which the SDK looks remote configuration values up.
struct BrevaltSDKRemoteConfigs {
    static constexpr const char* USE_LEVEL_INT = "use_level_int";
    static constexpr const char* USE_AUTO_INT = "use_auto_int";
    static constexpr const char* INT_INTERVAL = "int_interval";
    static constexpr const char* FIRST_AD_SCENE = "first_ad_scene";
    static constexpr const char* FIRST_INT_SCENE = "first_int_scene";
    static constexpr const char* INTERNET_CHECKER_ENABLED = "internet_checker";
    static constexpr const char* PRE_INT_TIMER = "pre_int_timer";
};

}  // namespace Brevalt::SDK
