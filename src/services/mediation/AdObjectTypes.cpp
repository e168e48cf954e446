#include "services/mediation/AdObjectTypes.h"

#include <charconv>

namespace services {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::Banner:
            return "banner";
    }
    return "interstitial";
}

std::optional<AdFormat> ParseAdFormat(const std::string& name) {
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner})
        if (name == AdFormatName(format))
            return format;
    return std::nullopt;
}

const char* BannerPositionName(BannerPosition position) {
    return position == BannerPosition::TopCenter ? "TopCenter" : "BottomCenter";
}

std::string AdInfo::ToString() const {
    std::string text = "adUnitId: " + adUnitId + ", adFormat: " + adFormat +
                       ", adNetwork: " + adNetwork + ", revenue: ";
    if (!revenue)
        return text + "none";
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, *revenue).ptr;
    return text + std::string(digits, end);
}

}  // namespace services
