/*
 * Creates a camera under the given name at (0, 6, -8), turned 35 degrees about x, and an
 * "EventSystem" object; the context is not used.
 */
#include "app/scenes/SceneParts.h"
#include "engine/Rendering.h"
#include "engine/UI.h"

namespace app {

void BuildSceneBasics(engine::World& world, const SceneContext&, const char* cameraName) {
    auto* camera = world.CreateObject(cameraName);
    camera->transform()->localPosition = {0, 6, -8};
    camera->transform()->localRotation = engine::Quaternion::Euler(35, 0, 0);
    camera->AddComponent<engine::Camera>();
    world.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
}

}  // namespace app
