#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/mediation/AdObjectTypes.h"

namespace services {

// What a simulated ad looks like on the phone's screen: UI objects of the current World in a
// root that survives scene loads, drawn over the game and taking the pointer first. A
// full-screen page carries the network, the format, an "AD" label, a rewarded ad's countdown
// in whole seconds of real time and a close button named "ad_close"; a banner is a strip at
// the top or bottom centre. The objects go on Remove, or in the World's next notification
// once the view is destroyed; without a World nothing is drawn.
class SimulatedAdView {
  public:
    // Full-screen ad pages draw over every panel of the host; banners sit under its panels.
    static constexpr int FULLSCREEN_SORTING_ORDER = 3000;
    static constexpr int BANNER_SORTING_ORDER = 500;
    // Ad sizes are in density-independent points; the portrait canvas is 360 points wide.
    static constexpr float CANVAS_SCALE = 3;
    // A bottom banner keeps clear of the host's bottom control strip, as a safe area would.
    static constexpr float BANNER_BOTTOM_CLEARANCE = 290;
    static constexpr float BANNER_TOP_CLEARANCE = 200;

    static std::unique_ptr<SimulatedAdView> Fullscreen(const AdInfo& info, bool rewarded,
                                                       double secondsToReward,
                                                       std::function<void()> onClose);
    static std::unique_ptr<SimulatedAdView> Banner(const AdInfo& info, const BannerConfig& config);

    ~SimulatedAdView();
    SimulatedAdView(const SimulatedAdView&) = delete;
    SimulatedAdView& operator=(const SimulatedAdView&) = delete;

    // Takes the objects off the screen at the end of this frame.
    void Remove();
    // A rewarded page stops counting and says the reward was granted.
    void ShowRewardGranted();

    struct State;

  private:
    explicit SimulatedAdView(std::shared_ptr<State> state) : state(std::move(state)) {}
    std::shared_ptr<State> state;
};

}  // namespace services
