#include "game/printer/PrinterManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "engine/WiringCheck.h"
#include "engine/World.h"
#include "game/bank/Bank.h"
#include "game/printer/ConveyorBelt.h"
#include "vaultkeep/Vaultkeep.h"

namespace game {

using engine::Ease;
using engine::Quaternion;
using engine::Vector3;
using vaultkeep::Vaultkeep;

namespace {

constexpr float PRESS_DOWN_Y = -0.225f;
constexpr float PRESS_UP_Y = 1.275f;
constexpr float LOW_HOP = 0.25f;
constexpr float HIGH_HOP = 0.5f;
constexpr size_t CONVEYOR_COLOUR_SLOT = 3;
constexpr size_t TRAY2_COLOUR_SLOT = 1;
constexpr const char* OWNER = "PrinterManager";

// Interval steps are decimal (1.5, 0.1, 0.05, 0.01); without this, float error takes
// 1.5 - 10 x 0.05 to 1.0000005 and the next step to 0.95 instead of 0.99.
float SnapToThousandth(float v) {
    return std::round(v * 1000.0f) / 1000.0f;
}

void Turn(engine::TweenManager& tweens, engine::Transform* note, float duration, float delay = 0) {
    tweens.LocalRotate(note, Quaternion::identity(), duration)
        ->SetEase(Ease::Linear)
        .SetDelay(delay);
}

engine::TweenRef Move(engine::TweenManager& tweens, engine::Transform* note, float duration) {
    auto tween = tweens.LocalMove(note, Vector3::zero(), duration);
    tween->SetEase(Ease::Linear);
    return tween;
}

engine::TweenRef Hop(engine::TweenManager& tweens, engine::Transform* note, float height,
                     float duration, float delay = 0) {
    auto tween = tweens.LocalJump(note, Vector3::zero(), height, 1, duration);
    tween->SetEase(Ease::Linear).SetDelay(delay);
    return tween;
}

void SetSlotMaterial(engine::Renderer* renderer, size_t slot, const engine::MaterialRef& m) {
    // Works on a copy and assigns the whole list back; a list too short for the slot is padded
    // with default references.
    auto list = renderer->materials;
    if (list.size() <= slot)
        list.resize(slot + 1);
    list[slot] = m;
    renderer->materials = std::move(list);
}

}  // namespace

bool PrinterManager::CheckWiring() const {
    // Every reference is checked, so that each missing one is named.
    bool complete = ENGINE_REQUIRE_WIRED(OWNER, bank);
    // The check stands left of `&&`, so an earlier failure never short-circuits it away.
    complete = ENGINE_REQUIRE_WIRED(OWNER, txt) && complete;
    complete = ENGINE_REQUIRE_WIRED(OWNER, press) && complete;
    complete = ENGINE_REQUIRE_WIRED(OWNER, conveyorBelt) && complete;
    complete = ENGINE_REQUIRE_WIRED(OWNER, moneyPrefab) && complete;
    // The size test comes first, so a list that is too short counts as missing anchors and is not
    // read past its end.
    for (size_t i = 0; i < PATH_LENGTH; ++i)
        complete = engine::RequireWired(i < positions.size() && positions[i], OWNER,
                                        "positions[" + std::to_string(i) + "]") &&
                   complete;
    complete = ENGINE_REQUIRE_WIRED(OWNER, hole) && complete;
    complete = ENGINE_REQUIRE_WIRED(OWNER, conveyor) && complete;
    complete = ENGINE_REQUIRE_WIRED(OWNER, tray1) && complete;
    return ENGINE_REQUIRE_WIRED(OWNER, tray2) && complete;
}

void PrinterManager::Awake() {
    wired = CheckWiring();
    if (!wired)
        return;
    const float storedTimer = Vaultkeep::GetFloat(TimerKey(), timer);
    // A damaged interval would print a note every frame; the scene's interval is kept then.
    if (std::isfinite(storedTimer) && storedTimer > 0)
        timer = storedTimer;
    // Needs `maxValue` to be at least 1, as std::clamp requires ordered bounds. With a top of 10,
    // a stored 14 becomes 10 and a stored 0 becomes 1.
    value = std::clamp(Vaultkeep::GetInt(ValueKey(), value), 1, maxValue);
    conveyorBelt->ChangeSpeed(timer);
    txt->text = "$" + std::to_string(value);
    SetMaterial();
    StartWorking();
}

// Without clearing the id, StartWorking would take the loop for running and refuse to start a new
// one when the slot returns.
void PrinterManager::OnDisable() {
    // Switching the slot off stops the loop's routine.
    printLoop = 0;
}

void PrinterManager::StartWorking() {
    if (!wired || printLoop != 0)
        return;
    printLoop = StartCoroutine(PrintLoop());
}

engine::Routine PrinterManager::PrintLoop() {
    for (;;) {
        PrintNote();
        // `timer` is read once per pass, so an upgrade takes effect after the wait already
        // running.
        co_await engine::WaitForSeconds(timer);
    }
}

void PrinterManager::UpgradeTime() {
    if (!wired)
        return;  // reported when the printer woke
    timer =
        std::max(SnapToThousandth(timer - speedTuning.StepAbove(timer)), speedTuning.minInterval);
    // The belt keeps its own figure derived from the interval, so it must be told of each change:
    // 2 s gives -6.
    conveyorBelt->ChangeSpeed(timer);
    Vaultkeep::SetFloat(TimerKey(), timer);
    Vaultkeep::Save();
}

void PrinterManager::UpgradePrice() {
    if (value >= maxValue)
        return;
    ChangeValue(value + 1);
}

// Stores the value unclamped; keeping it in range is up to the caller. UpgradePrice stops at
// `maxValue` before it gets here.
void PrinterManager::ChangeValue(int32_t newValue) {
    if (!wired)
        return;  // reported when the printer woke
    value = newValue;
    txt->text = "$" + std::to_string(value);
    Vaultkeep::SetInt(ValueKey(), value);
    Vaultkeep::Save();
    SetMaterial();
}

void PrinterManager::ResetPrinter(int32_t newValue) {
    ChangeValue(newValue);
}

void PrinterManager::SetMaterial() {
    if (!wired)
        return;  // reported when the printer woke
    // A denomination without a material (0 from a clamp) keeps the current look.
    const int k = value - 1;
    // Value 3 uses index 2. The two lists are checked separately, so one may change its parts
    // while the other leaves them alone.
    if (k >= 0 && k < static_cast<int>(holeMat.size())) {
        hole->SetMaterial(holeMat[k]);
        SetSlotMaterial(conveyor, CONVEYOR_COLOUR_SLOT, holeMat[k]);
    }
    if (k >= 0 && k < static_cast<int>(trayMat.size())) {
        tray1->SetMaterial(trayMat[k]);
        SetSlotMaterial(tray2, TRAY2_COLOUR_SLOT, trayMat[k]);
    }
}

// Each step below starts when the previous one completes; T is read anew at every step so
// that a speed upgrade shortens only the steps that start after it. Every tween is bound
// to the note and dies with it. The callbacks hold two pointers, small enough to need no
// allocation of their own.
void PrinterManager::PrintNote() {
    engine::GameObject* note = moneyPrefab.Instantiate(world(), positions[0]);
    engine::Transform* t = note->transform();
    t->localPosition = Vector3::zero();
    t->localRotation = Quaternion::identity();

    ToAnchor(t, 1);
    Turn(world().tweens(), t, StepTime());
    Move(world().tweens(), t, StepTime())->OnComplete([this, note] {
        engine::Transform* t = ToAnchor(note->transform(), 2);
        Turn(world().tweens(), t, StepTime());
        Move(world().tweens(), t, StepTime())->OnComplete([this, note] {
            engine::Transform* t = ToAnchor(note->transform(), 3);
            Turn(world().tweens(), t, StepTime());
            Hop(world().tweens(), t, LOW_HOP, StepTime())->OnComplete([this, note] {
                engine::Transform* t = ToAnchor(note->transform(), 4);
                Turn(world().tweens(), t, StepTime());
                Move(world().tweens(), t, StepTime())->OnComplete([this, note] {
                    const float T = StepTime();
                    engine::TweenManager& tweens = world().tweens();
                    tweens.LocalMoveY(press->transform(), PRESS_DOWN_Y, T / 2)
                        ->SetEase(Ease::Linear);
                    // The stamp comes when the press reaches the note.
                    tweens.Add(note, T / 2, {}, {})->OnComplete([this, note] { StampNote(note); });
                    engine::Transform* t = ToAnchor(note->transform(), 5);
                    Turn(tweens, t, T, T);
                    Hop(tweens, t, HIGH_HOP, T, T)->OnComplete([this, note] {
                        engine::Transform* t = ToAnchor(note->transform(), 6);
                        Turn(world().tweens(), t, StepTime());
                        Hop(world().tweens(), t, LOW_HOP, StepTime())->OnComplete([note] {
                            engine::GameObject::Destroy(note);
                        });
                    });
                });
            });
        });
    });
}

engine::Transform* PrinterManager::ToAnchor(engine::Transform* note, size_t index) const {
    note->SetParent(positions[index], true);
    return note;
}

void PrinterManager::StampNote(engine::GameObject* note) {
    const auto& faces = note->transform()->children();
    for (auto* face : faces)
        face->gameObject()->SetActive(false);
    if (value >= 0 && value < static_cast<int>(faces.size()))
        faces[value]->gameObject()->SetActive(true);
    engine::TweenManager& tweens = world().tweens();
    tweens.LocalMoveY(press->transform(), PRESS_UP_Y, StepTime() / 2)->SetEase(Ease::Linear);
    bank->AddMoney(static_cast<float>(value), note);
}

}  // namespace game
