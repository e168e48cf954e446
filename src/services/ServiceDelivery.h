#pragma once

#include <functional>

namespace services {

// How the simulated services hand their notifications to the system: on the main thread,
// from the current World's notification queue, after a delay of real time (outside SDKs
// do not follow the game's time scale). A notification that fails is logged, as the host
// engine logs a failing callback, and does not stop the frame.
class ServiceDelivery {
  public:
    // Delivered in the first frame whose real time reaches now + seconds (0: next frame).
    static void After(double realSeconds, std::function<void()> notification);
    static void NextFrame(std::function<void()> notification) { After(0, std::move(notification)); }
};

}  // namespace services
