#pragma once

#include <optional>
#include <string>

#include "services/EnumNames.h"

namespace services {

// The mediation service's ad formats, as they appear in service calls ("interstitial",
// "rewarded", "banner").
enum class AdFormat { Interstitial, Rewarded, Banner };
inline constexpr auto AD_FORMAT_NAMES = std::to_array<EnumName<AdFormat>>({
    {AdFormat::Interstitial, "interstitial"},
    {AdFormat::Rewarded, "rewarded"},
    {AdFormat::Banner, "banner"},
});
static_assert(IsConsecutive(AD_FORMAT_NAMES));
constexpr const char* AdFormatName(AdFormat format) {
    return NameOr(AD_FORMAT_NAMES, format, "interstitial");
}
constexpr std::optional<AdFormat> ParseAdFormat(std::string_view name) {
    return FindValue(AD_FORMAT_NAMES, name);
}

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
inline constexpr auto BANNER_POSITION_NAMES = std::to_array<EnumName<BannerPosition>>({
    {BannerPosition::BottomCenter, "BottomCenter"},
    {BannerPosition::TopCenter, "TopCenter"},
});
static_assert(IsConsecutive(BANNER_POSITION_NAMES));
constexpr const char* BannerPositionName(BannerPosition position) {
    return NameOr(BANNER_POSITION_NAMES, position, "BottomCenter");
}

// How a banner object is made.
struct BannerConfig {
    BannerSize size;
    BannerPosition position = BannerPosition::BottomCenter;
    std::optional<std::string> placement;
    bool displayOnLoad = true;
    bool respectSafeArea = false;
};

}  // namespace services
