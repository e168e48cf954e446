#pragma once

#include "app/GameApp.h"

// The parts scenes are assembled from. Each part creates and wires its objects inside
// the scene's build (so nothing wakes before the whole scene is wired); a later part
// finds an earlier part's components with World::FindFirstObjectByType(true).
namespace app {

// A camera and the UI event system, which every scene has.
void BuildSceneBasics(engine::World& world, const SceneContext& context, const char* cameraName);

}  // namespace app
