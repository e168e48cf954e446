/*
 * Casts a ray through the pointer on a press and, where it meets the ground plane, plays the click
 * effect and credits the bank with the tap. Update is a chain of early returns, so the effect and
 * the payment happen together or not at all. The upgrade buttons write isClicked from their
 * pointer-down and pointer-up events.
 */
#include "game/buttons/TapMoney.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/WiringCheck.h"
#include "engine/World.h"
#include "game/bank/Bank.h"

namespace game {

namespace {
constexpr float PARALLEL_EPSILON = 1e-6f;
}

engine::Camera* TapMoney::ViewCamera() const {
    if (cam && cam->isActiveAndEnabled())
        return cam;
    // The view follows the printer count; a tap is seen through whichever camera shows.
    if (auto* active = world().FindFirstObjectByType<engine::Camera>())
        return active;
    return cam;
}

void TapMoney::Awake() {
    // Both are checked, so that each missing one is named.
    const bool hasEffect = ENGINE_REQUIRE_WIRED("TapMoney", clickEffect);
    wired = ENGINE_REQUIRE_WIRED("TapMoney", bank) && hasEffect;
}

void TapMoney::Update() {
    if (!wired || !world().input().wentDown())
        return;
    if (isClicked)
        return;
    if (const auto* events = world().FindFirstObjectByType<engine::EventSystem>();
        events && events->IsPointerOverGameObject())
        return;
    engine::Camera* view = ViewCamera();
    if (!view)
        return;
    const engine::Ray ray = view->ScreenPointToRay(world().input().position());
    const engine::Plane ground{engine::Vector3::up(), engine::Vector3::zero()};
    // From height 10, a downward slope of 1e-7 would put the hit 1e8 units along the ray, so
    // near-parallel rays are dropped.
    if (std::abs(engine::Vector3::Dot(ray.direction, ground.normal)) < PARALLEL_EPSILON)
        return;
    float distance = 0;
    // The negated comparison also rejects a NaN distance.
    if (!ground.Raycast(ray, distance) || !(distance > 0))
        return;
    const engine::Vector3 hit = ray.origin + ray.direction * distance;
    clickEffect->transform()->SetPosition(hit);
    clickEffect->Play();
    bank->AddMoneyTap(hit);
}

}  // namespace game
