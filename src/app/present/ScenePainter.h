#pragma once

#include <optional>
#include <unordered_map>

#include "app/present/DisplayList.h"
#include "engine/Rendering.h"
#include "engine/World.h"

namespace app {

// Paints the 3-D scene as the active camera sees it, in perspective: the camera's
// background, then every visible Renderer's mesh with its object's world transform, flat
// shaded in its material's colour and sorted far to near (a painter's sort, enough for
// scenes of separate boxes), with moving stripes wherever a material has a "_MainTex"
// offset; then ParticleSystem bursts, over the meshes, for a moment after Play(); then
// world-space labels (a Text on an object without a RectTransform) at their object's
// position. A label's font size is its size at REFERENCE_DEPTH from the camera: it shrinks
// with distance as what it names does, down to a readable floor; a label whose point is
// hidden behind a nearer face is not drawn. The printer row is drawn laid out for the screen
// (see RowLayout), and points projected within a printer's cell follow their printer.
class ScenePainter {
  public:
    static constexpr float REFERENCE_DEPTH = 7;
    static constexpr float SMALLEST_LABEL_FACTOR = 0.55f;

    // Extra world offsets for whole object trees (by their top object), drawn as if the
    // objects stood there: animation for the eye only.
    using Offsets = std::unordered_map<const engine::GameObject*, engine::Vector3>;
    // How strongly (0..1) a world label is drawn larger and lit gold for a moment.
    using LabelEmphasis = std::unordered_map<const engine::Text*, float>;

    // Where the camera stands and looks. Presentation may see the scene from another place
    // than the camera's own (easing to where the camera jumped); the camera keeps its state.
    struct Viewpoint {
        engine::Vector3 position;
        engine::Quaternion rotation;
    };

    // The camera the scene is seen through: the first active, enabled one; null if none.
    static const engine::Camera* ActiveCamera(const engine::World& world);
    static std::optional<Viewpoint> CameraViewpoint(const engine::World& world);
    // `seen`: the place the active camera is seen from instead of its own.
    static void Paint(const engine::World& world, DisplayList& list,
                      const Offsets* offsets = nullptr, const Viewpoint* seen = nullptr,
                      const LabelEmphasis* emphasis = nullptr);
    static constexpr float EMPHASIS_GROWTH = 0.6f;
    // How far each printer slot is drawn from where it stands: a short last row is centred
    // under the full rows, and a grid much narrower than the screen is spread across its
    // width. Keyed by slot object; empty without a printer row or a camera.
    static Offsets RowLayout(const engine::World& world);
    // Where a world point shows on the canvas; nullopt without a camera or behind it.
    static std::optional<engine::Vector2> Project(const engine::World& world, engine::Vector3 point,
                                                  const Viewpoint* seen = nullptr);
    // The factor on a label's font size at a world point (see above); 1 without a camera.
    static float LabelScale(const engine::World& world, engine::Vector3 point,
                            const Viewpoint* seen = nullptr);
    // Canvas pixels one world unit spans at a world point's depth (0 when not visible).
    static float PixelsPerUnit(const engine::World& world, engine::Vector3 point,
                               const Viewpoint* seen = nullptr);
};

}  // namespace app
