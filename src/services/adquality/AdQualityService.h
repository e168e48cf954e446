#pragma once

#include <memory>
#include <string>

namespace services {

enum class AdQualityInitError { IllegalAppKey, NoNetworkConnection, ExceptionOnInit };
const char* AdQualityInitErrorName(AdQualityInitError error);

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
