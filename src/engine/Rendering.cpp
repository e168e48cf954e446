/*
 * Converts between screen pixels and world space for a perspective camera, and records when
 * particle effects are played. The two conversions mirror each other: both use the tangent of half
 * the vertical field of view and a -1 to 1 screen range.
 */
#include "engine/Rendering.h"

#include <cmath>
#include <numbers>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"

namespace engine {

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Ray Camera::ScreenPointToRay(Vector2 p) const {
    // Dividing by 360 rather than 180 halves the angle while converting it to radians.
    const float tanHalf = std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
    // Pixel 960 of a 1920 wide screen maps to 0, the centre.
    const float nx = (p.x / Screen::width()) * 2 - 1;
    const float ny = (p.y / Screen::height()) * 2 - 1;
    const Vector3 local{nx * tanHalf * aspect(), ny * tanHalf, 1};
    const Transform* t = gameObject()->transform();
    return Ray{t->position(), (t->rotation() * local).Normalized()};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform* t = gameObject()->transform();
    const Vector3 local = t->rotation().Inverse() * (world - t->position());
    // Points at or behind the camera plane cannot be projected; z still tells how far behind.
    if (local.z <= 1e-6f)
        return {0, 0, local.z};
    const float tanHalf = std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
    const float nx = local.x / (local.z * tanHalf * aspect());
    const float ny = local.y / (local.z * tanHalf);
    return {(nx + 1) * 0.5f * Screen::width(), (ny + 1) * 0.5f * Screen::height(), local.z};
}

void ParticleSystem::Play() {
    ++playCount;
    lastPlayTime = world().time().time;
}

}  // namespace engine
