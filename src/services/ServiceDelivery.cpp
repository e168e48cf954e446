/*
 * Turns a delay into a due time on the current World's real-time clock, then re-posts a check to
 * that World's queue until the time is reached.
 */
#include "services/ServiceDelivery.h"

#include <exception>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/World.h"

namespace services {

namespace {

// Absorbs rounding in the clock: 0.9999999999 against a due time of 1.0 counts as reached instead
// of costing another frame.
constexpr double TIME_EPSILON = 1e-9;

void Run(const std::function<void()>& notification) {
    try {
        notification();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Service notification failed: ") + e.what());
    } catch (...) {
        engine::Log::Error("Service notification failed");
    }
}

// Posted once a frame until due; the queue dies with its World, and so does the wait.
void Schedule(engine::World& world, double due,
              std::shared_ptr<std::function<void()>> notification) {
    world.Post([&world, due, notification] {
        if (world.time().realtimeSinceStartup + TIME_EPSILON >= due)
            Run(*notification);
        else
            Schedule(world, due, notification);
    });
}

}  // namespace

void ServiceDelivery::After(double realSeconds, std::function<void()> notification) {
    auto& world = engine::World::Current();
    const double due = world.time().realtimeSinceStartup + (realSeconds > 0 ? realSeconds : 0);
    // Sharing the function lets each re-post pass on a pointer instead of copying the function and
    // its captures.
    Schedule(world, due, std::make_shared<std::function<void()>>(std::move(notification)));
}

}  // namespace services
