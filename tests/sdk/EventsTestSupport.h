#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "engine/World.h"
#include "sdk/attribution/BrevaltAttributionEventTokens.h"
#include "services/ServiceCallLog.h"
#include "services/SimulatedDevice.h"
#include "services/analytics/SimulatedAnalyticsService.h"
#include "services/attribution/SimulatedAttributionService.h"
#include "vaultkeep/Vaultkeep.h"

namespace eventstest {

// A distinct, well-formed token per field: "tk" and the field's position in base 36.
inline std::string TestToken(size_t index) {
    static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string token = "tk0000";
    for (size_t i = 5; index > 0; --i, index /= 36)
        token[i] = DIGITS[index % 36];
    return token;
}

inline void FillTokens() {
    const auto& names = Brevalt::SDK::BrevaltAttributionEventTokens::FieldNames();
    for (size_t i = 0; i < names.size(); ++i)
        Brevalt::SDK::BrevaltAttributionEventTokens::Set(names[i], TestToken(i));
}

inline std::string Token(const std::string& field) {
    return *Brevalt::SDK::BrevaltAttributionEventTokens::Get(field);
}

// A fresh run for the event components: in-memory preferences, an empty save store, a new
// simulated device (so fresh simulated services), test tokens, a World with the loading
// scene (0) and the game scene (1), and recorders of the log and of service calls.
class EventsWorld {
  public:
    EventsWorld() {
        vaultkeep::Vaultkeep::Configure({48271, 16807});
        vaultkeep::Vaultkeep::DeleteAll();
        services::SimulatedDevice::Install(
            std::make_shared<services::SimulatedDevice>(services::DeviceProfile{}));
        FillTokens();
        world.scenes().AddScene("LoadingScene", [](engine::World&) {});
        world.scenes().AddScene("RealLevel", [](engine::World&) {});
        world.scenes().LoadScene(0);
    }

    void Frames(int count, double seconds = 1.0 / 60) {
        for (int i = 0; i < count; ++i)
            world.Step(seconds);
    }
    // Loads a scene the way the game does (asynchronously) and runs until it is in.
    void SwitchToScene(int buildIndex) {
        world.scenes().LoadSceneAsync(buildIndex);
        for (int i = 0; i < 10 && world.scenes().GetActiveScene().buildIndex != buildIndex; ++i)
            world.Step(1.0 / 60);
    }

    std::vector<services::AttributionEvent> AttributionEvents() const {
        return services::SimulatedAttributionService::Current()->events();
    }
    std::vector<nlohmann::json> AnalyticsEvents() const {
        return services::SimulatedAnalyticsService::Current()->events();
    }

    engine::ScopedMemoryPrefs prefs;
    engine::World world;
    engine::LogCapture log;
    services::ServiceCallRecorder calls;
};

// Partner parameters of an event as (key, value) texts.
inline std::vector<std::pair<std::string, std::string>> Parameters(
    const services::AttributionEvent& event) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, value] : event.partnerParameters)
        out.emplace_back(key, value.value_or("<absent>"));
    return out;
}

}  // namespace eventstest
