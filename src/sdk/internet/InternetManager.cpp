/*
 * Polls network reachability on a game-time schedule and turns each result into the offline panel,
 * the grace-period countdown and the status-change event. Start takes the first reading; Update
 * runs the later checks and closes the app once the countdown ends. Both CheckInternetConnection
 * and UpdateConnectionStatus read reachability themselves, and the second also sets the next check
 * time.
 */
#include "sdk/internet/InternetManager.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "services/android/AndroidBridge.h"
#include "services/network/NetworkReachability.h"

namespace Brevalt::SDK {

InternetManager* InternetManager::Instance = nullptr;

namespace {
constexpr float PANEL_TWEEN_SECONDS = 0.5f;

float Now(const engine::World& world) {
    return static_cast<float>(world.time().time);
}
}  // namespace

void InternetManager::Awake() {
    if (Instance && Instance != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void InternetManager::OnDestroy() {
    // A duplicate destroyed by Awake must not clear the pointer to the surviving instance.
    if (Instance == this)
        Instance = nullptr;
}

void InternetManager::Start() {
    if (!uiPanel) {
        engine::Log::Error("InternetManager: UI Panel is not assigned.");
        return;
    }
    // previousStatus starts as true, so a first reading of online is only logged, while offline is
    // announced to subscribers.
    UpdateConnectionStatus();
    if (!isInternetCheckerEnabled) {
        ToggleUIPanel(false);
        return;
    }
    CheckInternetConnection();
    nextCheckTime = Now(world()) + checkInterval;
}

void InternetManager::Update() {
    if (Now(world()) >= nextCheckTime) {
        CheckInternetConnection();
        nextCheckTime = Now(world()) + checkInterval;
    }
    // With the default times, an offline check at 60 s puts the deadline at 70 s, while the next
    // scheduled check falls at 120 s.
    if (isGracePeriodActive && useGracePeriod && Now(world()) >= gracePeriodEndTime) {
        engine::Log::Warning("InternetManager: Grace period expired, closing app.");
        CloseApp();
    }
}

bool InternetManager::GetIsConnected() const {
    return services::NetworkReachability::Current().InternetReachability() !=
           services::Reachability::NotReachable;
}

void InternetManager::CheckInternetConnection() {
    const bool connected = GetIsConnected();
    ToggleUIPanel(!connected);
    if (useGracePeriod) {
        if (connected) {
            isGracePeriodActive = false;
        } else if (!isGracePeriodActive) {
            // Only the first offline check sets the deadline. If later ones moved it, checks
            // closer together than gracePeriod would keep the app open.
            isGracePeriodActive = true;
            gracePeriodEndTime = Now(world()) + gracePeriod;
        }
    }
    UpdateConnectionStatus();
}

void InternetManager::UpdateConnectionStatus() {
    const bool status = GetIsConnected();
    std::string line;
    if (status == previousStatus) {
        line = "No change in connection status: Internet connection is ";
    } else {
        if (!OnConnectionStatusChanged.Empty())
            OnConnectionStatusChanged.Invoke(status);
        line = "Updated connection status: Internet connection is ";
    }
    engine::Log::Info(line + (status ? "available" : "not available") + ".");
    previousStatus = status;
    // Each reading restarts the interval, so a check requested from outside also postpones the
    // next scheduled one.
    nextCheckTime = Now(world()) + checkInterval;
}

void InternetManager::ToggleUIPanel(bool toggle) {
    if (!uiPanel)
        return;
    // The completion callback captures this local copy, so it hides the panel the tween was
    // started for even if uiPanel has changed by then.
    auto* panel = uiPanel;
    // A hide still running must not switch off a panel that was just shown again.
    if (panelTween)
        panelTween->Kill();
    if (toggle) {
        panel->SetActive(true);
        panelTween = world().tweens().Scale(panel->transform(), {1, 1, 1}, PANEL_TWEEN_SECONDS);
        panelTween->SetEase(engine::Ease::OutBack);
    } else {
        panelTween = world().tweens().Scale(panel->transform(), {0, 0, 0}, PANEL_TWEEN_SECONDS);
        panelTween->SetEase(engine::Ease::InBack).OnComplete([panel] { panel->SetActive(false); });
    }
}

void InternetManager::CloseApp() {
    services::AndroidBridge::Current().FinishAndRemoveTask();
}

}  // namespace Brevalt::SDK
