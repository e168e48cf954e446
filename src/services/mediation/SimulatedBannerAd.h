#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "services/mediation/BannerAd.h"
#include "services/mediation/SimulatedAdControl.h"
#include "services/mediation/SimulatedAdView.h"

namespace services {

// The banner object of the simulated network: a load answers after the banner profile's
// delay; a loaded banner made to display on load is displayed unless hidden; ShowAd and
// HideAd switch it. It is "ready" (on screen) while loaded, displayed and not hidden.
class SimulatedBannerAd : public BannerAd,
                          public SimulatedAdControl,
                          public std::enable_shared_from_this<SimulatedBannerAd> {
  public:
    SimulatedBannerAd(std::string adUnitId, BannerConfig config);

    void LoadAd() override;
    void ShowAd() override;
    void HideAd() override;
    const std::string& adUnitId() const override { return unitId; }

    std::optional<std::string> Drive(AdDrive action) override;
    bool ready() const override { return loaded && displayed && !hidden; }
    bool showing() const override { return ready(); }
    const BannerConfig& config() const { return bannerConfig; }

  private:
    void FinishLoad();
    void Display();
    void Click();
    void FailShow();
    void Later(double realSeconds, void (SimulatedBannerAd::*step)());

    std::string unitId;
    BannerConfig bannerConfig;
    bool loading = false;
    bool loaded = false;
    bool displayed = false;
    bool hidden = false;
    std::unique_ptr<SimulatedAdView> view;  // while on screen
};

}  // namespace services
