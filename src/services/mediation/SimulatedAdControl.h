#pragma once

#include <optional>
#include <string>

namespace services {

// What the runner can make the user do with an ad on screen.
enum class AdDrive { Reward, Close, Click, FailShow };
std::optional<AdDrive> ParseAdDrive(const std::string& word);

// The simulator's handle on one of its ad objects: the runner's drive commands and the
// state line use it. Nothing here is reported as a service call.
class SimulatedAdControl {
  public:
    virtual ~SimulatedAdControl() = default;

    // Makes the user act on the ad now being shown: the notification follows next frame and
    // the ad leaves its automatic timeline. An error text when the action does not apply.
    virtual std::optional<std::string> Drive(AdDrive action) = 0;
    // A full-screen ad is loaded and can be shown; a banner is on screen.
    virtual bool ready() const = 0;
    // A full-screen ad is on screen (from the show request to its end).
    virtual bool showing() const = 0;
};

}  // namespace services
