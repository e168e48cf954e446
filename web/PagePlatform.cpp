// The browser's own parts of the phone the page plays on: its online state is the simulated
// device's network reachability (read at the watchdog's own checks), and haptic patterns go
// to the browser's vibration call where there is one.
#include <emscripten/emscripten.h>

#include <map>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/buttons/UpgradeButton.h"
#include "services/ServiceCallLog.h"
#include "services/SimulatedDevice.h"
#include "services/haptics/HapticsService.h"

// The body is JavaScript, whose === clang-format would split.
// clang-format off
EM_JS(void, mintpress_page_vibrate, (int milliseconds), {
    if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function')
        navigator.vibrate(milliseconds);
});
// clang-format on

namespace {

// Short pulses for light patterns, longer for the heavy and failing ones.
int PulseMilliseconds(services::HapticPreset preset) {
    using services::HapticPreset;
    switch (preset) {
        case HapticPreset::Selection:
        case HapticPreset::LightImpact:
            return 10;
        case HapticPreset::Success:
        case HapticPreset::MediumImpact:
            return 20;
        case HapticPreset::Warning:
        case HapticPreset::HeavyImpact:
            return 40;
        case HapticPreset::Failure:
            return 60;
    }
    return 20;
}

class BrowserHapticsService : public services::HapticsService {
  public:
    void PlayPreset(services::HapticPreset preset) override {
        services::ServiceCallLog::Call("haptics", "play",
                                       {{"preset", services::HapticPresetName(preset)}});
        mintpress_page_vibrate(PulseMilliseconds(preset));
    }
};

}  // namespace

extern "C" {

// Called once the player's game is made (its device installed), and at each online or
// offline event: the watchdog reads the state only at its own checks.
EMSCRIPTEN_KEEPALIVE void mintpress_page_set_online(int online) {
    services::SimulatedDevice::Current().SetNetworkReachable(online != 0);
}

EMSCRIPTEN_KEEPALIVE void mintpress_page_use_vibration() {
    services::HapticsService::Install(std::make_shared<BrowserHapticsService>());
}

// A tap on the shown button of that object name, as a pointer on it makes one: 0, else 1 (no
// such button shown, or no game). The page's tests and keyboard play press through it.
EMSCRIPTEN_KEEPALIVE int mintpress_page_press(const char* name) {
    if (!engine::World::HasCurrent() || !name)
        return 1;
    for (auto* object : engine::World::Current().Objects()) {
        if (object->name() != name || !object->activeInHierarchy())
            continue;
        if (auto* button = object->GetComponent<engine::Button>()) {
            button->PointerDown();
            button->Click();
            button->PointerUp();
            return 0;
        }
    }
    return 1;
}

// How far the player has come: the sum of the upgrades' prices, which every purchase raises
// and the saves keep. -1 without a game.
EMSCRIPTEN_KEEPALIVE double mintpress_page_progress() {
    if (!engine::World::HasCurrent())
        return -1;
    std::map<const game::UpgradeKind*, double> prices;
    for (auto* object : engine::World::Current().Objects())
        if (const auto* b = object->GetComponent<game::UpgradeButton>())
            prices.emplace(&b->kind(), b->price);
    double sum = 0;
    for (const auto& [kind, price] : prices)
        sum += price;
    return sum;
}

}  // extern "C"
