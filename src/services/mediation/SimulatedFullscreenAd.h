#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "services/mediation/InterstitialAd.h"
#include "services/mediation/RewardedAd.h"
#include "services/mediation/SimulatedAdControl.h"
#include "services/mediation/SimulatedAdView.h"

namespace services {

class SimulatedMediationAds;

// A full-screen ad object of the simulated network (interstitial or rewarded; the behaviour
// is described on SimulatedMediationAds). Scheduled notifications belong to one show; the
// end of a show drops what is left of it, and a drive command drops its automatic steps.
template <class Base>
class SimulatedFullscreenAd : public Base,
                              public SimulatedAdControl,
                              public std::enable_shared_from_this<SimulatedFullscreenAd<Base>> {
  public:
    SimulatedFullscreenAd(std::string adUnitId, std::weak_ptr<SimulatedMediationAds> network);

    void LoadAd() override;
    void ShowAd(const std::optional<std::string>& placement) override;
    bool IsAdReady() override;
    const std::string& adUnitId() const override { return unitId; }

    std::optional<std::string> Drive(AdDrive action) override;
    bool ready() const override { return state == State::Ready; }
    bool showing() const override { return state == State::Showing; }

  private:
    enum class State { Empty, Loading, Ready, Showing };
    using Step = void (SimulatedFullscreenAd::*)();

    static constexpr bool REWARDED = std::is_base_of_v<RewardedAd, Base>;

    void FinishLoad();
    void Display();
    void Click();
    void Reward();
    void Close();
    void FailShow();
    // Automatic steps are dropped once the runner drives the show.
    void Schedule(double realSeconds, Step step, bool automatic);
    AdInfo Info() const;

    std::string unitId;
    std::weak_ptr<SimulatedMediationAds> network;
    State state = State::Empty;
    uint64_t timeline = 0;
    bool automatic = true;
    bool displayed = false;
    bool rewardDue = false;  // shown and not yet rewarded (rewarded ads)
    std::optional<std::string> placement;
    std::unique_ptr<SimulatedAdView> view;  // on screen while the show lasts
};

using SimulatedInterstitialAd = SimulatedFullscreenAd<InterstitialAd>;
using SimulatedRewardedAd = SimulatedFullscreenAd<RewardedAd>;

}  // namespace services
