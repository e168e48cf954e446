#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Rendering.h"
#include "engine/Routine.h"
#include "game/EconomyTuning.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace game {

class Bank;
class ConveyorBelt;

// One money printer: a denomination (`value`, 1 to 10) and a print interval (`timer`),
// both kept in the save store under `id` + "Value" / `id` + "Timer". While its slot is
// active it prints one note per interval; the note travels the seven `positions`, is
// stamped by the `press` 4.5/7 of an interval after it appears, which pays `value` into
// the bank, and is destroyed at the end of its path. Notes in flight finish even when the
// slot is switched off. The anchors, press, renderers and bank are scene content that
// lives as long as the printer; a printer woken without one of them names it and never
// prints.
class PrinterManager : public engine::Component {
  public:
    // The highest denomination a note has a face and a look for.
    static constexpr int32_t MAX_VALUE = 10;
    static constexpr size_t PATH_LENGTH = 7;

    std::vector<engine::Transform*> positions;
    engine::Prefab moneyPrefab;
    engine::Text* txt = nullptr;
    int32_t value = 1;
    // The first run's interval until `id` + "Timer" exists.
    float timer = 4;
    engine::GameObject* press = nullptr;
    ConveyorBelt* conveyorBelt = nullptr;
    std::string id;
    std::vector<engine::MaterialRef> holeMat;
    std::vector<engine::MaterialRef> trayMat;
    engine::Renderer* hole = nullptr;
    engine::Renderer* conveyor = nullptr;
    engine::Renderer* tray1 = nullptr;
    engine::Renderer* tray2 = nullptr;
    bool isYFromOther = false;
    PrinterManager* printerManager = nullptr;
    Bank* bank = nullptr;
    // How speed upgrades cut the interval, and the top denomination (at most MAX_VALUE).
    SpeedTuning speedTuning = EconomyTuning::Shipped().printSpeed;
    int32_t maxValue = EconomyTuning::Shipped().maxDenomination;

    // Starts the print loop unless it already runs; the first note is printed at once.
    void StartWorking();
    bool IsWorking() const { return printLoop != 0; }
    bool CheckSpeed() const { return timer > speedTuning.minInterval; }
    void UpgradeTime();
    // One denomination up, to at most `maxValue`.
    void UpgradePrice();
    void ChangeValue(int32_t newValue);
    void ResetPrinter(int32_t newValue);
    void SetMaterial();

    std::string TimerKey() const { return id + "Timer"; }
    std::string ValueKey() const { return id + "Value"; }

    void Awake() override;
    void OnDisable() override;

  private:
    bool CheckWiring() const;
    engine::Routine PrintLoop();
    void PrintNote();
    // Moves the note under the path's anchor `index`, keeping where it is in the world.
    engine::Transform* ToAnchor(engine::Transform* note, size_t index) const;
    void StampNote(engine::GameObject* note);
    float StepTime() const { return timer / PATH_LENGTH; }

    engine::RoutineId printLoop = 0;
    // Cleared when the printer wakes without its scene content.
    bool wired = true;
};

}  // namespace game
