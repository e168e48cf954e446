#pragma once

#include <memory>
#include <string>

#include "services/EnumNames.h"

namespace services {

enum class AdQualityInitError { IllegalAppKey, NoNetworkConnection, ExceptionOnInit };
inline constexpr auto AD_QUALITY_INIT_ERROR_NAMES = std::to_array<EnumName<AdQualityInitError>>({
    {AdQualityInitError::IllegalAppKey, "IllegalAppKey"},
    {AdQualityInitError::NoNetworkConnection, "NoNetworkConnection"},
    {AdQualityInitError::ExceptionOnInit, "ExceptionOnInit"},
});
static_assert(IsConsecutive(AD_QUALITY_INIT_ERROR_NAMES));
constexpr const char* AdQualityInitErrorName(AdQualityInitError error) {
    return NameOr(AD_QUALITY_INIT_ERROR_NAMES, error, "ExceptionOnInit");
}

// Told how the ad-quality service's start went; called once, on the main thread.
class AdQualityInitListener {
  public:
    virtual ~AdQualityInitListener() = default;
    virtual void AdQualitySdkInitSuccess() = 0;
    virtual void AdQualitySdkInitFailed(AdQualityInitError error, const std::string& message) = 0;
};

// Settings of an ad-quality start; everything but the listener keeps the service's defaults.
struct AdQualityConfig {
    std::shared_ptr<AdQualityInitListener> initListener;
};

// The ad-quality service: started once with the app's mediation key.
class AdQualityService {
  public:
    virtual ~AdQualityService() = default;
    virtual void Initialize(const std::string& appKey, const AdQualityConfig& config) = 0;

    // The installed service, else the simulated one of the current device.
    static AdQualityService& Current();
    static void Install(std::shared_ptr<AdQualityService> service);
};

}  // namespace services
