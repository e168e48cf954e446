#pragma once

#include <memory>
#include <string>

#include "services/mediation/MediationService.h"

namespace services {

// The mediation service of the simulated device. A start succeeds after the profile's
// delay unless the profile makes it fail or the app key is empty. The simulated ad
// objects read its state and report each impression through DeliverImpressionData.
class SimulatedMediationService : public MediationService,
                                  public std::enable_shared_from_this<SimulatedMediationService> {
  public:
    // Reported when the app key given to Init is empty.
    static constexpr int MISSING_APP_KEY_CODE = 501;

    void TrackNetworkState(bool track) override;
    void SetMetaData(const std::string& key, const std::string& value) override;
    void SetConsent(bool consent) override;
    void Init(const std::string& appKey, const std::optional<std::string>& userId) override;
    void SetPaused(bool paused) override;

    bool initialized() const { return started; }
    bool paused() const { return isPaused; }
    bool consent() const { return hasConsent; }
    const std::string& appKey() const { return key; }
    // Reports the impression and raises onImpressionDataReady.
    void DeliverImpressionData(const ImpressionData& data);

    // The simulated service in use, or null when another one is installed.
    static SimulatedMediationService* Current();

  private:
    bool started = false;
    bool isPaused = false;
    bool hasConsent = false;
    std::string key;
};

}  // namespace services
