/*
 * Checks the transform arithmetic against poses worked out by hand: a change of parent, and the
 * way from screen to world and back through a camera.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/World.h"

using namespace engine;

namespace {
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

TEST(TransformTest, ReparentingKeepsTheWorldPoseAndChangesTheLocalOne) {
    World world;
    auto* a = GameObject::Create("a");
    a->transform()->localPosition = {1, 0, 0};
    a->transform()->localRotation = Quaternion::Euler(0, 90, 0);
    auto* b = GameObject::Create("b");
    b->transform()->localPosition = {0, 2, 5};
    b->transform()->localScale = {2, 2, 2};
    auto* note = GameObject::Create("note", a->transform());
    note->transform()->localPosition = {0, 0, 1};
    const Vector3 worldPos = note->transform()->position();
    const Quaternion worldRot = note->transform()->rotation();
    // The quarter turn of a carries the local offset (0, 0, 1) to (1, 0, 0). Added to a's
    // position, that gives (2, 0, 0).
    ExpectNear(worldPos, {2, 0, 0});

    note->transform()->SetParent(b->transform());
    ExpectNear(note->transform()->position(), worldPos);
    EXPECT_NEAR(Quaternion::Angle(note->transform()->rotation(), worldRot), 0.0f, 0.05f);
    // World position minus b's position is (2, -2, -5), and dividing by b's scale of 2 gives (1,
    // -1, -2.5).
    ExpectNear(note->transform()->localPosition, {1, -1, -2.5f});
    ExpectNear(note->transform()->lossyScale(), {1, 1, 1});
}

TEST(TransformTest, CameraRayThroughTheScreenCentreLooksForward) {
    World world;
    Screen::SetSize(1080, 1920);
    auto* camObject = GameObject::Create("cam");
    camObject->transform()->localPosition = {0, 5, -5};
    camObject->transform()->localRotation = Quaternion::Euler(45, 0, 0);
    auto* cam = camObject->AddComponent<Camera>();
    // The centre of a 1080 by 1920 screen. From (0, 5, -5) with a pitch of 45 degrees, the ray
    // through it meets the world origin.
    const Ray ray = cam->ScreenPointToRay({540, 960});
    ExpectNear(ray.direction, Vector3{0, -1, 1}.Normalized());
    float distance = 0;
    ASSERT_TRUE((Plane{}).Raycast(ray, distance));
    ExpectNear(ray.origin + ray.direction * distance, {0, 0, 0});
    // The way back: the origin has to land on the pixel from which the ray started.
    const Vector3 back = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(back.x, 540, 0.5f);
    EXPECT_NEAR(back.y, 960, 0.5f);
}
