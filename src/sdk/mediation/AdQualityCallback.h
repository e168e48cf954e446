#pragma once

#include <string>

#include "services/adquality/AdQualityService.h"

namespace Brevalt::SDK {

// Receives the ad-quality service's start-up result and writes it to the engine log.
class AdQualityCallback : public services::AdQualityInitListener {
  public:
    void AdQualitySdkInitSuccess() override;
    void AdQualitySdkInitFailed(services::AdQualityInitError error,
                                const std::string& message) override;
};

}  // namespace Brevalt::SDK
