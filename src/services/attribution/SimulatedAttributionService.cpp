/*
 * Records attribution calls in two forms: typed copies in memory, and JSON for the call log and
 * the outbox. The tracking methods store the copy, convert it with the matching Args helper and
 * pass the result to Deliver. Start only logs its configuration and keeps the first one, which is
 * also what marks the service as started.
 */
#include "services/attribution/SimulatedAttributionService.h"

#include <nlohmann/json.hpp>

#include "services/RecentHistory.h"
#include "services/ServiceCallLog.h"
#include "services/ServiceOutbox.h"

namespace services {

namespace {

constexpr const char* SDK = "attribution";

nlohmann::json OrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

nlohmann::json EventArgs(const AttributionEvent& event) {
    auto parameters = nlohmann::json::array();
    // Each parameter becomes a two-element array, not an object member, so order and repeated keys
    // survive: a=1 followed by a=2 gives [["a","1"],["a","2"]].
    for (const auto& [key, value] : event.partnerParameters)
        parameters.push_back({key, OrNull(value)});
    return {{"token", OrNull(event.token)},
            {"callbackId", OrNull(event.callbackId)},
            {"deduplicationId", OrNull(event.deduplicationId)},
            {"partnerParameters", parameters}};
}

nlohmann::json AdRevenueArgs(const AttributionAdRevenue& record) {
    return {{"source", record.source},
            {"revenue", record.revenue ? nlohmann::json(*record.revenue) : nlohmann::json()},
            {"currency", record.currency},
            {"network", record.network},
            {"unit", record.unit},
            {"placement", record.placement}};
}

// The log receives the operation as its own argument; the outbox record has no such argument, so
// the name is added to the JSON afterwards.
void Deliver(const std::string& op, nlohmann::json args) {
    ServiceCallLog::Call(SDK, op, args);
    args["op"] = op;
    ServiceOutbox::Append(SDK, args);
}

}  // namespace

void SimulatedAttributionService::Start(const AttributionConfig& config) {
    // Logged ahead of the check below, so a repeated start still leaves its own arguments in the
    // log.
    ServiceCallLog::Call(SDK, "start",
                         {{"appToken", config.appToken},
                          {"environment", AttributionEnvironmentName(config.environment)},
                          {"socialAppId", config.socialAppId},
                          {"costDataInAttribution", config.costDataInAttribution},
                          {"logLevel", AttributionLogLevelName(config.logLevel)}});
    // A second start is ignored by the service, as the real one does.
    if (!startedWith)
        startedWith = config;
}

void SimulatedAttributionService::TrackEvent(const AttributionEvent& event) {
    AppendRecent(trackedEvents, event);
    Deliver("trackEvent", EventArgs(event));
}

void SimulatedAttributionService::TrackAdRevenue(const AttributionAdRevenue& adRevenue) {
    AppendRecent(trackedRevenues, adRevenue);
    Deliver("trackAdRevenue", AdRevenueArgs(adRevenue));
}

}  // namespace services
