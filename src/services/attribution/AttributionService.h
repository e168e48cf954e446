#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/EnumNames.h"

namespace services {

enum class AttributionEnvironment { Sandbox = 0, Production = 1 };

enum class AttributionLogLevel {
    Verbose = 1,
    Debug = 2,
    Info = 3,
    Warn = 4,
    Error = 5,
    Assert = 6,
    Suppress = 7
};

inline constexpr auto ATTRIBUTION_ENVIRONMENT_NAMES =
    std::to_array<EnumName<AttributionEnvironment>>({
        {AttributionEnvironment::Sandbox, "Sandbox"},
        {AttributionEnvironment::Production, "Production"},
    });
static_assert(IsConsecutive(ATTRIBUTION_ENVIRONMENT_NAMES));
constexpr const char* AttributionEnvironmentName(AttributionEnvironment environment) {
    return NameOr(ATTRIBUTION_ENVIRONMENT_NAMES, environment, "Sandbox");
}

inline constexpr auto ATTRIBUTION_LOG_LEVEL_NAMES = std::to_array<EnumName<AttributionLogLevel>>({
    {AttributionLogLevel::Verbose, "Verbose"},
    {AttributionLogLevel::Debug, "Debug"},
    {AttributionLogLevel::Info, "Info"},
    {AttributionLogLevel::Warn, "Warn"},
    {AttributionLogLevel::Error, "Error"},
    {AttributionLogLevel::Assert, "Assert"},
    {AttributionLogLevel::Suppress, "Suppress"},
});
static_assert(IsConsecutive(ATTRIBUTION_LOG_LEVEL_NAMES, 1));
constexpr const char* AttributionLogLevelName(AttributionLogLevel level) {
    return NameOr(ATTRIBUTION_LOG_LEVEL_NAMES, level, "Info");
}

// What the attribution service is started with.
struct AttributionConfig {
    AttributionConfig(std::string appToken, AttributionEnvironment environment)
        : appToken(std::move(appToken)), environment(environment) {}

    std::string appToken;
    AttributionEnvironment environment;
    std::string socialAppId;
    bool costDataInAttribution = false;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
};

// One event for the attribution service: its token, a callback id, an optional
// deduplication id and partner parameters in the order they were added (a key may repeat).
struct AttributionEvent {
    explicit AttributionEvent(std::optional<std::string> token) : token(std::move(token)) {}

    void SetCallbackId(std::optional<std::string> id) { callbackId = std::move(id); }
    void SetDeduplicationId(std::optional<std::string> id) { deduplicationId = std::move(id); }
    void AddPartnerParameter(std::string key, std::optional<std::string> value) {
        partnerParameters.emplace_back(std::move(key), std::move(value));
    }

    std::optional<std::string> token;
    std::optional<std::string> callbackId;
    std::optional<std::string> deduplicationId;
    std::vector<std::pair<std::string, std::optional<std::string>>> partnerParameters;
};

// One ad-revenue record: where the revenue was reported from and what earned it.
struct AttributionAdRevenue {
    explicit AttributionAdRevenue(std::string source) : source(std::move(source)) {}

    void SetRevenue(double amount, std::string currencyCode) {
        revenue = amount;
        currency = std::move(currencyCode);
    }

    std::string source;
    std::optional<double> revenue;
    std::string currency;
    std::string network;
    std::string unit;
    std::string placement;
};

// The attribution service's source name for revenue reported by the ad-mediation service.
inline constexpr const char* ATTRIBUTION_AD_REVENUE_SOURCE_MEDIATION = "mediation_sdk";

// The attribution service: started once with a configuration, then tracks events and
// ad-revenue records. It answers nothing: whether it accepts an event is its own affair.
class AttributionService {
  public:
    virtual ~AttributionService() = default;

    virtual void Start(const AttributionConfig& config) = 0;
    virtual bool IsStarted() const = 0;
    virtual void TrackEvent(const AttributionEvent& event) = 0;
    virtual void TrackAdRevenue(const AttributionAdRevenue& adRevenue) = 0;

    // The installed service, else the simulated one of the current device.
    static AttributionService& Current();
    static void Install(std::shared_ptr<AttributionService> service);
};

}  // namespace services
