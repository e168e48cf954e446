#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/DeviceProfile.h"
#include "services/mediation/AdObjectTypes.h"

// Shared by the simulated ad objects: how they report notifications and what the device
// says about a format.
namespace services::detail {

inline nlohmann::json InfoArgs(const AdInfo& info) {
    return {{"format", info.adFormat},
            {"adUnitId", info.adUnitId},
            {"adNetwork", info.adNetwork},
            {"revenue", info.revenue ? nlohmann::json(*info.revenue) : nlohmann::json(nullptr)}};
}

inline nlohmann::json ErrorArgs(AdFormat format, const std::string& adUnitId,
                                const AdError& error) {
    return {{"format", AdFormatName(format)},
            {"adUnitId", adUnitId},
            {"code", error.code},
            {"message", error.message}};
}

const AdFormatProfile& Profile(AdFormat format);
AdInfo MakeInfo(AdFormat format, const std::string& adUnitId);
// The answer to a load that completes now: none when an ad is delivered.
std::optional<AdError> LoadOutcome(AdFormat format);
// The impression of a displayed ad, through the mediation service's impression data.
void ReportImpression(const AdInfo& info, const std::optional<std::string>& placement);

}  // namespace services::detail
