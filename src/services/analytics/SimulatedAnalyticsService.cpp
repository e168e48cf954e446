/*
 * Turns analytics calls into JSON records and plays out the arrival of remote configuration with
 * delayed callbacks. The event methods only build their arguments; Receive then logs, remembers
 * and exports the record. Initialize and the two Announce methods schedule work that ends in
 * BecomeReady and RaiseUpdated, which raise the notifications. The ready flag gates configuration
 * reads, so a lookup finds nothing until one of those callbacks has run. Scheduling relies on
 * weak_from_this, so the object has to be owned by a shared_ptr; otherwise the callbacks do
 * nothing.
 */
#include "services/analytics/SimulatedAnalyticsService.h"

#include "services/RecentHistory.h"
#include "services/ServiceCallLog.h"
#include "services/ServiceDelivery.h"
#include "services/ServiceOutbox.h"
#include "services/SimulatedDevice.h"

namespace services {

namespace {

constexpr const char* SDK = "analytics";

// Absent text becomes JSON null, which keeps it distinct from an empty string in the record.
nlohmann::json OrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

// The values are copied once here, so SetRemoteConfigValue changes this service's map and not the
// device profile.
SimulatedAnalyticsService::SimulatedAnalyticsService()
    : values(SimulatedDevice::Current().profile().analytics.remoteConfig) {}

void SimulatedAnalyticsService::Initialize() {
    ServiceCallLog::Call(SDK, "initialize");
    // A repeated call is still logged above, but it must not schedule a second delivery.
    if (initialized)
        return;
    initialized = true;
    const float delay = SimulatedDevice::Current().profile().analytics.remoteConfigDelay;
    // The service already counts as initialized here; with a negative delay it stays unready until
    // a control announces otherwise.
    if (delay < 0)
        return;
    // A weak pointer lets the service be destroyed while the delivery is pending; the callback
    // then finds nothing to lock.
    std::weak_ptr<SimulatedAnalyticsService> weak = weak_from_this();
    ServiceDelivery::After(delay, [weak] {
        if (auto self = weak.lock()) {
            // If AnnounceReady came first, this does nothing and only the update is raised.
            self->BecomeReady();
            self->RaiseUpdated();
        }
    });
}

void SimulatedAnalyticsService::NewAdEvent(AnalyticsAdAction action, AnalyticsAdType type,
                                           const std::optional<std::string>& sdkName,
                                           const std::optional<std::string>& placement,
                                           long long duration) {
    Receive("adEvent", {{"action", AnalyticsAdActionName(action)},
                        {"type", AnalyticsAdTypeName(type)},
                        {"sdkName", OrNull(sdkName)},
                        {"placement", OrNull(placement)},
                        {"duration", duration}});
}

void SimulatedAnalyticsService::NewDesignEvent(const std::optional<std::string>& eventId) {
    Receive("designEvent", {{"id", OrNull(eventId)}});
}

void SimulatedAnalyticsService::NewDesignEvent(const std::optional<std::string>& eventId,
                                               float value) {
    Receive("designEvent", {{"id", OrNull(eventId)}, {"value", value}});
}

void SimulatedAnalyticsService::NewDesignEvent(const std::optional<std::string>& eventId,
                                               const CustomFields& customFields, bool mergeFields) {
    // Starting from an explicit object makes an empty field map come out as {} and not as null.
    // Nesting the fields under their own key also keeps a custom field called "id" or "op" from
    // overwriting the record's own entry.
    auto fields = nlohmann::json::object();
    for (const auto& [key, value] : customFields)
        fields[key] = OrNull(value);
    Receive("designEvent", {{"id", OrNull(eventId)}, {"fields", fields}, {"merge", mergeFields}});
}

void SimulatedAnalyticsService::NewProgressionEvent(
    AnalyticsProgressionStatus status, const std::optional<std::string>& progression01) {
    Receive("progressionEvent", {{"status", AnalyticsProgressionStatusName(status)},
                                 {"parts", nlohmann::json::array({OrNull(progression01)})}});
}

void SimulatedAnalyticsService::NewProgressionEvent(
    AnalyticsProgressionStatus status, const std::optional<std::string>& progression01,
    const std::optional<std::string>& progression02) {
    // A missing part keeps its place as null, so the list has two entries here even when
    // progression02 is absent.
    Receive("progressionEvent",
            {{"status", AnalyticsProgressionStatusName(status)},
             {"parts", nlohmann::json::array({OrNull(progression01), OrNull(progression02)})}});
}

bool SimulatedAnalyticsService::IsRemoteConfigsReady() {
    ServiceCallLog::Call(SDK, "isRemoteConfigsReady");
    return ready;
}

std::optional<std::string> SimulatedAnalyticsService::GetRemoteConfigsValueAsString(
    const std::string& key) {
    ServiceCallLog::Call(SDK, "getRemoteConfigsValue", {{"key", key}});
    // Before readiness a known key gives the same empty answer as an unknown one;
    // IsRemoteConfigsReady tells the two cases apart.
    if (!ready)
        return std::nullopt;
    const auto found = values.find(key);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

void SimulatedAnalyticsService::SetRemoteConfigValue(const std::string& key,
                                                     const std::string& value) {
    // Adds or overwrites without notifying listeners; AnnounceUpdate does that separately.
    values[key] = value;
}

void SimulatedAnalyticsService::AnnounceReady() {
    std::weak_ptr<SimulatedAnalyticsService> weak = weak_from_this();
    ServiceDelivery::NextFrame([weak] {
        if (auto self = weak.lock())
            self->BecomeReady();
    });
}

void SimulatedAnalyticsService::AnnounceUpdate() {
    std::weak_ptr<SimulatedAnalyticsService> weak = weak_from_this();
    ServiceDelivery::NextFrame([weak] {
        if (auto self = weak.lock()) {
            self->BecomeReady();
            self->RaiseUpdated();
        }
    });
}

// The arguments are taken by value so that "op" can be added after logging. A design event "x"
// with value 2 is logged as id and value under "designEvent", then stored and exported with "op"
// as a third entry.
void SimulatedAnalyticsService::Receive(const std::string& op, nlohmann::json args) {
    ServiceCallLog::Call(SDK, op, args);
    args["op"] = op;
    AppendRecent(receivedEvents, args);
    ServiceOutbox::Append(SDK, args);
}

void SimulatedAnalyticsService::BecomeReady() {
    if (ready)
        return;
    // Set before the notification, so a handler can read values at once and a nested call returns
    // early.
    ready = true;
    ServiceCallLog::Notify(SDK, "remoteConfigsReady");
    onRemoteConfigsReady.Invoke();
}

void SimulatedAnalyticsService::RaiseUpdated() {
    ServiceCallLog::Notify(SDK, "remoteConfigsUpdated");
    onRemoteConfigsUpdated.Invoke();
}

}  // namespace services
