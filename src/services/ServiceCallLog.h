#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Subscription.h"

namespace services {

// One crossing of the boundary to an outside service: a call the system makes into it,
// or a notification it delivers to the system.
struct ServiceEvent {
    enum class Direction { Call, Notify };
    Direction direction;
    std::string sdk;  // "mediation", "attribution", "analytics", ...
    std::string op;
    nlohmann::json args;  // the values passed, enumerations by member name
};

// Every simulated service reports each call and notification here; the headless runner
// prints them and tests read them. Main thread only.
class ServiceCallLog {
  public:
    using Listener = std::function<void(const ServiceEvent&)>;

    static void Call(const std::string& sdk, const std::string& op,
                     nlohmann::json args = nlohmann::json::object());
    static void Notify(const std::string& sdk, const std::string& op,
                       nlohmann::json args = nlohmann::json::object());

    // The listener hears every event while the returned subscription lives; once it ends,
    // not even an event being published at that moment reaches it.
    [[nodiscard]] static engine::Subscription AddListener(Listener listener);
    // False when an event would reach no one: a caller may then skip building its args.
    static bool HasListeners();
};

// Keeps every event while it lives; for tests.
class ServiceCallRecorder {
  public:
    ServiceCallRecorder();
    ServiceCallRecorder(const ServiceCallRecorder&) = delete;
    ServiceCallRecorder& operator=(const ServiceCallRecorder&) = delete;

    const std::vector<ServiceEvent>& Events() const { return events; }
    // Calls (not notifications) into one service, optionally of one operation.
    std::vector<ServiceEvent> Calls(const std::string& sdk, const std::string& op = "") const;
    std::vector<ServiceEvent> Notifications(const std::string& sdk,
                                            const std::string& op = "") const;
    void Clear() { events.clear(); }

  private:
    std::vector<ServiceEvent> events;
    engine::Subscription listening;
};

}  // namespace services
