#include "services/attribution/AttributionService.h"

#include "services/ServiceSlot.h"
#include "services/attribution/SimulatedAttributionService.h"

namespace services {

namespace {
ServiceSlot<AttributionService, SimulatedAttributionService>& Slot() {
    static ServiceSlot<AttributionService, SimulatedAttributionService> slot;
    return slot;
}
}  // namespace

const char* AttributionEnvironmentName(AttributionEnvironment environment) {
    switch (environment) {
        case AttributionEnvironment::Sandbox:
            return "Sandbox";
        case AttributionEnvironment::Production:
            return "Production";
    }
    return "Sandbox";
}

const char* AttributionLogLevelName(AttributionLogLevel level) {
    switch (level) {
        case AttributionLogLevel::Verbose:
            return "Verbose";
        case AttributionLogLevel::Debug:
            return "Debug";
        case AttributionLogLevel::Info:
            return "Info";
        case AttributionLogLevel::Warn:
            return "Warn";
        case AttributionLogLevel::Error:
            return "Error";
        case AttributionLogLevel::Assert:
            return "Assert";
        case AttributionLogLevel::Suppress:
            return "Suppress";
    }
    return "Info";
}

AttributionService& AttributionService::Current() {
    return Slot().Get();
}

void AttributionService::Install(std::shared_ptr<AttributionService> service) {
    Slot().Install(std::move(service));
}

SimulatedAttributionService* SimulatedAttributionService::Current() {
    return Slot().GetSimulated();
}

}  // namespace services
