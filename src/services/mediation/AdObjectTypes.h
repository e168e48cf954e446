#pragma once

#include <optional>
#include <string>

namespace services {

// The mediation service's ad formats, as they appear in service calls ("interstitial",
// "rewarded", "banner").
enum class AdFormat { Interstitial, Rewarded, Banner };
const char* AdFormatName(AdFormat format);
std::optional<AdFormat> ParseAdFormat(const std::string& name);

// What the mediation service tells about one ad with its notifications.
struct AdInfo {
    std::string adUnitId;
    std::string adFormat;
    std::string adNetwork;
    std::optional<double> revenue;  // USD per impression, when the network reports one

    // The record's text form, as the service prints it.
    std::string ToString() const;
};

struct AdError {
    int code = 0;
    std::string message;
};

// A show that failed carries the error inside this record.
struct AdDisplayError {
    AdError error;
};

struct AdReward {
    std::string name = "reward";
    int amount = 1;
};

// The banner's size: the service's standard size, or a custom one in its size units.
struct BannerSize {
    bool standard = true;
    int width = 320;
    int height = 50;

    static BannerSize Standard() { return {}; }
    static BannerSize Custom(int width, int height) { return {false, width, height}; }
};

enum class BannerPosition { BottomCenter, TopCenter };
const char* BannerPositionName(BannerPosition position);

// How a banner object is made.
struct BannerConfig {
    BannerSize size;
    BannerPosition position = BannerPosition::BottomCenter;
    std::optional<std::string> placement;
    bool displayOnLoad = true;
    bool respectSafeArea = false;
};

}  // namespace services
