#pragma once

#include "services/adquality/AdQualityService.h"

namespace services {

// The ad-quality service of the simulated device: a start fails for an empty app key,
// without a network, or when the profile says so; otherwise it succeeds after the
// profile's delay.
class SimulatedAdQualityService : public AdQualityService {
  public:
    void Initialize(const std::string& appKey, const AdQualityConfig& config) override;
};

}  // namespace services
