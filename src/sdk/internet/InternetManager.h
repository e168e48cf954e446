#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Tween.h"

namespace engine {
class GameObject;
}

namespace Brevalt::SDK {

// The single, scene-surviving connectivity watchdog. Every checkInterval seconds of game
// time it asks the platform for network reachability, shows uiPanel while there is none
// and tells OnConnectionStatusChanged subscribers when the state changed. A device still
// marked offline gracePeriod seconds after the first offline check is closed (only a
// check can end the grace period). Log lines go straight to the engine log.
class InternetManager : public engine::Component {
  public:
    static InternetManager* Instance;

    engine::GameObject* uiPanel = nullptr;
    float checkInterval = 60;
    bool useGracePeriod = true;
    float gracePeriod = 10;
    bool isInternetCheckerEnabled = false;
    engine::Event<bool> OnConnectionStatusChanged;

    bool GetIsConnected() const;
    void CheckInternetConnection();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool gracePeriodActive() const { return isGracePeriodActive; }
    // Game time at which a running grace period closes the app.
    float gracePeriodEndsAt() const { return gracePeriodEndTime; }

  private:
    void UpdateConnectionStatus();
    void ToggleUIPanel(bool toggle);
    void CloseApp();

    float nextCheckTime = 0;
    bool isGracePeriodActive = false;
    float gracePeriodEndTime = 0;
    bool previousStatus = true;
    engine::TweenRef panelTween;
};

}  // namespace Brevalt::SDK
