#pragma once

#include "app/sdl/DisplayList.h"
#include "engine/Rendering.h"
#include "engine/World.h"

namespace app {

// Paints the 3-D scene as the active camera sees it, in perspective: the camera's
// background, then every visible Renderer's mesh with its object's world transform, flat
// shaded in its material's colour and sorted far to near (a painter's sort, enough for
// scenes of separate boxes), with moving stripes wherever a material has a "_MainTex"
// offset; then ParticleSystem bursts, over the meshes, for a moment after Play(); then
// world-space labels (a Text on an object without a RectTransform) at their object's
// position, in screen pixels.
class ScenePainter {
  public:
    // The camera the scene is seen through: the first active, enabled one; null if none.
    static const engine::Camera* ActiveCamera(const engine::World& world);
    static void Paint(const engine::World& world, DisplayList& list);
};

}  // namespace app
