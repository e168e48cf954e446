/*
 * Draws the 3D world into a flat display list without a depth buffer. Paint takes the active
 * camera, works out sideways shifts for the printer grid, and walks the world's objects once:
 * renderers and particle systems go to a MeshPass, texts become labels. The MeshPass projects and
 * shades faces and later emits them far to near, then the bursts, and the labels that no face
 * hides go on top. Project, LabelScale and PixelsPerUnit answer questions about single points
 * through the same View, so that other drawing can line up with the scene.
 */
#include "app/present/ScenePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "app/present/ParticleBurst.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "game/printer/PrintersManager.h"

namespace app {

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// ------------------------------------------------------------------ meshes

enum class Decoration { None, Stripes, NotePrint };

// One flat face in the mesh's local space. Four-cornered faces are parallelograms whose
// first corner and its two neighbours give the face's u and v directions.
struct LocalFace {
    // Listed in order around the edge; the normal, the clipping and the inside test all depend on
    // that.
    std::vector<Vector3> corners;
    // Used just to tell which side is outside, so its length does not matter.
    Vector3 normal;
    Decoration decoration = Decoration::None;
};

struct Mesh {
    std::vector<LocalFace> faces;
    // Faces seen from behind are drawn too instead of being dropped.
    bool doubleSided = false;
};

// `h` holds half the size along each axis. Stripes go on both top and bottom, a note's print on
// the top alone. The winding differs between faces, which does no harm because AddFace turns each
// normal outward itself.
Mesh Box(Vector3 h, Decoration topAndBottom) {
    Mesh m;
    m.faces = {
        {{{-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}},
         {0, 1, 0},
         topAndBottom},
        {{{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}},
         {0, -1, 0},
         topAndBottom == Decoration::Stripes ? Decoration::Stripes : Decoration::None},
        {{{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}}, {0, 0, -1}},
        {{{-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}}, {0, 0, 1}},
        {{{-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}}, {-1, 0, 0}},
        {{{h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}}, {1, 0, 0}},
    };
    return m;
}

// A unit square in the local xy plane, facing towards negative z.
Mesh Quad() {
    Mesh m;
    m.faces = {{{{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}},
                {0, 0, -1},
                Decoration::Stripes}};
    m.doubleSided = true;
    return m;
}

// Radius 0.5 and y from -1 to 1, so it is two units high. The caps have 16 corners and the sides
// carry no decoration, so none of its faces gets stripes.
Mesh Cylinder() {
    constexpr int SEGMENTS = 16;
    constexpr float R = 0.5f;
    Mesh m;
    LocalFace top{{}, {0, 1, 0}}, bottom{{}, {0, -1, 0}};
    for (int i = 0; i < SEGMENTS; ++i) {
        const float a0 = 2 * std::numbers::pi_v<float> * i / SEGMENTS;
        const float a1 = 2 * std::numbers::pi_v<float> * (i + 1) / SEGMENTS;
        // The normal at the middle angle belongs to the flat side between a0 and a1, which is
        // shaded as one plane.
        const float am = (a0 + a1) / 2;
        m.faces.push_back({{{R * std::cos(a0), -1, R * std::sin(a0)},
                            {R * std::cos(a1), -1, R * std::sin(a1)},
                            {R * std::cos(a1), 1, R * std::sin(a1)},
                            {R * std::cos(a0), 1, R * std::sin(a0)}},
                           {std::cos(am), 0, std::sin(am)}});
        top.corners.push_back({R * std::cos(a0), 1, R * std::sin(a0)});
        bottom.corners.push_back({R * std::cos(a0), -1, R * std::sin(a0)});
    }
    m.faces.push_back(top);
    m.faces.push_back(bottom);
    return m;
}

// The meshes are built on the first call and shared by all renderers, so the returned reference
// stays valid. A shape without its own case is drawn as a cube.
const Mesh& MeshOf(engine::MeshShape shape) {
    static const Mesh cube = Box({0.5f, 0.5f, 0.5f}, Decoration::Stripes);
    static const Mesh quad = Quad();
    static const Mesh cylinder = Cylinder();
    static const Mesh note = Box({0.5f, 0.02f, 0.25f}, Decoration::NotePrint);
    switch (shape) {
        case engine::MeshShape::Quad:
            return quad;
        case engine::MeshShape::Cylinder:
            return cylinder;
        case engine::MeshShape::Note:
            return note;
        case engine::MeshShape::Cube:
            break;
    }
    return cube;
}

// ------------------------------------------------------------------ the camera's view

constexpr Vector3 LIGHT_TOWARDS{0.35f, 0.85f, -0.4f};
constexpr Color DEFAULT_SURFACE{0.7f, 0.7f, 0.72f, 1};
constexpr Color DEFAULT_SPARK{1, 0.85f, 0.3f, 1};
// In world units; AddBurst turns it into pixels at the burst's depth, so distant bursts look
// smaller.
constexpr float BURST_WORLD_RADIUS = 0.9f;

// A pinhole camera. In its space z is the distance ahead and y points up; canvas points start at
// the lower left corner. It copies what it needs, so later changes to the camera do not reach it.
class View {
  public:
    // `seen` replaces the position and rotation, while the lens still comes from the camera. The
    // field of view is the full vertical angle in degrees, so dividing by 360 gives half of it in
    // radians: 60 degrees gives tan(30°), about 0.577. The floor on nearZ keeps later divisions by
    // depth away from zero.
    explicit View(const engine::Camera& camera, const ScenePainter::Viewpoint* seen = nullptr)
        : position(seen ? seen->position : camera.gameObject()->transform()->position()),
          inverseRotation(
              (seen ? seen->rotation : camera.gameObject()->transform()->rotation()).Inverse()),
          tanHalf(std::tan(camera.fieldOfView * std::numbers::pi_v<float> / 360.0f)),
          aspect(camera.aspect()),
          nearZ(std::max(camera.nearClip, 0.01f)),
          width(static_cast<float>(engine::Screen::width())),
          height(static_cast<float>(engine::Screen::height())) {}

    Vector3 ToCamera(Vector3 world) const { return inverseRotation * (world - position); }
    // Needs c.z above zero, so callers clip or test against nearZ first. A point straight ahead
    // lands in the canvas centre, and one with c.y equal to c.z * tanHalf on the top edge.
    Vector2 Project(Vector3 c) const {
        return {(c.x / (c.z * tanHalf * aspect) + 1) * 0.5f * width,
                (c.y / (c.z * tanHalf) + 1) * 0.5f * height};
    }
    // Canvas pixels that one world unit spans at camera distance z.
    float PixelsPerUnit(float z) const { return height / (2 * z * tanHalf); }

    // Cuts away the part of a camera-space polygon in front of the near plane.
    std::vector<Vector3> ClipNear(const std::vector<Vector3>& in) const {
        // Each edge is visited once: corners at or beyond the plane are kept, and an edge that
        // changes sides adds its crossing point. A quad with one corner cut off comes back with
        // five corners, one wholly too near comes back empty.
        std::vector<Vector3> out;
        for (size_t i = 0; i < in.size(); ++i) {
            const Vector3 a = in[i], b = in[(i + 1) % in.size()];
            const bool aIn = a.z >= nearZ, bIn = b.z >= nearZ;
            if (aIn)
                out.push_back(a);
            // The ends lie on different sides here, so b.z - a.z cannot be zero.
            if (aIn != bIn)
                out.push_back(Vector3::Lerp(a, b, (nearZ - a.z) / (b.z - a.z)));
        }
        return out;
    }

    Vector3 position;
    engine::Quaternion inverseRotation;
    float tanHalf, aspect, nearZ, width, height;
};

// Faces and bursts are sorted as groups: a face's decorations stay right above it.
struct DepthGroup {
    // Depth of the most distant corner, the first sorting key; the mean depth breaks ties.
    float farthest;
    float mean;
    std::vector<DrawOp> ops;
    std::vector<Vector3> face;  // camera space, for hiding labels behind it
};

// Alpha is kept, so shading never changes how transparent a surface is.
Color Shade(Color c, float light) {
    return {c.r * light, c.g * light, c.b * light, c.a};
}

// Newell's method sums over all edges, so it works for any number of corners, even when the first
// three lie on one line. The sign follows the winding, and the length is twice the area, near zero
// for a collapsed face.
Vector3 Newell(const std::vector<Vector3>& p) {
    Vector3 n;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector3 a = p[i], b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Gathers faces and bursts first and writes them out in Emit, since the drawing order is known
// only once all are in. It holds a reference to the view, which must outlive it.
class MeshPass {
  public:
    explicit MeshPass(const View& view) : view(view) {}

    void AddRenderer(const engine::Renderer& renderer, Vector3 offset) {
        const engine::Transform* t = renderer.gameObject()->transform();
        Color base = DEFAULT_SURFACE;
        if (auto m = renderer.material())
            base = m->color;
        // Stripes take their colour and scroll from the first material with a main texture offset,
        // which need not be the one that colours the surface.
        const engine::Material* textured = nullptr;
        for (auto& m : renderer.materials)
            if (m && m->HasTextureOffset("_MainTex")) {
                textured = m.get();
                break;
            }
        const Mesh& mesh = MeshOf(renderer.shape);
        for (const auto& face : mesh.faces)
            AddFace(*t, face, mesh.doubleSided, base, textured, offset);
    }

    void AddBurst(const engine::ParticleSystem& particles, double now, Vector3 offset) {
        // A negative progress means there is no burst to draw at this time.
        const float progress = ParticleBurstProgress(particles.lastPlayTime, now);
        if (progress < 0)
            return;
        const auto* object = particles.gameObject();
        const Vector3 c = view.ToCamera(object->transform()->position() + offset);
        // A burst is dropped whole by its centre, not clipped as faces are.
        if (c.z < view.nearZ)
            return;
        Color color = DEFAULT_SPARK;
        if (auto* r = object->GetComponent<engine::Renderer>(); r && r->material())
            color = r->material()->color;
        const float radius = BURST_WORLD_RADIUS * view.PixelsPerUnit(c.z);
        DisplayList burst;
        AddParticleBurst(burst, view.Project(c), radius, radius * 0.12f, color, progress,
                         ParticleBurstSeed(object->name(), particles.playCount));
        // The face stays empty and bursts have their own list, so a burst never hides a label.
        bursts.push_back({c.z, c.z, burst.ops(), {}});
    }

    void Emit(DisplayList& list) {
        // Painter's algorithm: far faces first, nearer ones over them. The sort is stable, so
        // faces of equal depth keep the order they were added in and do not swap from frame to
        // frame.
        std::stable_sort(groups.begin(), groups.end(),
                         [](const DepthGroup& a, const DepthGroup& b) {
                             if (a.farthest != b.farthest)
                                 return a.farthest > b.farthest;
                             return a.mean > b.mean;
                         });
        for (auto& g : groups)
            list.Append(g.ops);
        // Bursts are feedback (a tap, a stamp): they show over the scene, not behind a box.
        std::stable_sort(bursts.begin(), bursts.end(),
                         [](const DepthGroup& a, const DepthGroup& b) { return a.mean > b.mean; });
        for (auto& b : bursts)
            list.Append(b.ops);
    }

    // Whether a camera-space point lies behind a face drawn nearer to the camera.
    bool Hidden(Vector3 c) const {
        // Sends a ray from the camera through the point and looks for a face that it meets
        // earlier. The point must lie in front of the camera, and every renderer must have been
        // added already.
        const Vector2 p = view.Project(c);
        for (const auto& g : groups) {
            const auto& f = g.face;
            if (f.size() < 3 || g.farthest <= 0)
                continue;
            // nearest corner must be in front of the point for the face to hide it
            float nearest = f[0].z;
            for (auto& v : f)
                nearest = std::min(nearest, v.z);
            if (nearest >= c.z)
                continue;
            // The plane test needs just the direction of the normal, so the cross product is left
            // unnormalised.
            const Vector3 n = Vector3::Cross(f[1] - f[0], f[2] - f[0]);
            const float along = Vector3::Dot(n, c);
            // The ray runs along the plane: the face is seen edge-on and covers nothing.
            if (std::fabs(along) < 1e-9f)
                continue;
            const float t = Vector3::Dot(n, f[0]) / along;  // the ray to c meets the plane at t
            // The margin keeps a label visible on the surface it sits on. Looking straight at a
            // face at depth 4, a label at depth 5 gives t = 0.8 and is hidden, while one at 4.01
            // gives about 0.998 and still shows.
            if (!(t > 0 && t < 0.995f))
                continue;
            if (Inside(p, f))
                return true;
        }
        return false;
    }

  private:
    bool Inside(Vector2 p, const std::vector<Vector3>& face) const {
        // Even-odd rule: each edge crossed to the right of the point flips the answer. A level
        // edge fails the first test, so the division by b.y - a.y is never by zero.
        bool inside = false;
        const size_t n = face.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Vector2 a = view.Project(face[i]), b = view.Project(face[j]);
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    }

    // Works in world space up to the shading and leaves the projection to AddPolygon. Faces turned
    // away, collapsed or wholly before the near plane add no group.
    void AddFace(const engine::Transform& t, const LocalFace& face, bool doubleSided, Color base,
                 const engine::Material* textured, Vector3 offset) {
        std::vector<Vector3> world;
        world.reserve(face.corners.size());
        for (auto& c : face.corners)
            world.push_back(t.TransformPoint(c) + offset);
        // Taken from the transformed corners, because uneven scaling would tilt a transformed
        // normal off the surface.
        Vector3 normal = Newell(world);
        if (normal.Length() < 1e-9f)
            return;  // scaled flat to nothing
        normal = normal.Normalized();
        const Vector3 centre = Centroid(world);
        // Subtracting the transformed origin removes the translation and leaves a direction, which
        // is used for its sign alone.
        const Vector3 outward = t.TransformPoint(face.normal) - t.TransformPoint(Vector3{});
        if (Vector3::Dot(normal, outward) < 0)
            normal = -normal;
        // The viewer is behind the face or exactly in its plane. A double-sided face turns its
        // normal round, so it is lit from the side that is seen.
        if (Vector3::Dot(normal, view.position - centre) <= 0) {
            if (!doubleSided)
                return;
            normal = -normal;
        }
        // Runs from 0.45 for a face turned away from the light to 1 for one that faces it.
        const float light =
            0.45f + 0.55f * std::max(0.0f, Vector3::Dot(normal, LIGHT_TOWARDS.Normalized()));

        DepthGroup group{0, 0, {}, {}};
        if (!AddPolygon(world, Shade(base, light), group, true))
            return;
        // Decorations place themselves by the face's u and v directions, which only a
        // parallelogram has. The corners tested are those before clipping.
        if (world.size() == 4) {
            if (face.decoration == Decoration::Stripes && textured)
                AddStripes(world, *textured, light, group);
            else if (face.decoration == Decoration::NotePrint)
                AddNotePrint(world, base, light, group);
        }
        groups.push_back(std::move(group));
    }

    static Vector3 Centroid(const std::vector<Vector3>& p) {
        Vector3 c;
        for (auto& v : p)
            c = c + v;
        return c * (1.0f / static_cast<float>(p.size()));
    }

    // A point of a parallelogram face at (u, v) in 0..1.
    static Vector3 At(const std::vector<Vector3>& q, float u, float v) {
        return q[0] + (q[1] - q[0]) * u + (q[3] - q[0]) * v;
    }

    // Passes false for setsDepth, so the group keeps the depth and outline of the whole face, not
    // those of its last patch.
    void AddPatch(const std::vector<Vector3>& q, float u0, float u1, float v0, float v1, Color c,
                  DepthGroup& group) {
        AddPolygon({At(q, u0, v0), At(q, u1, v0), At(q, u1, v1), At(q, u0, v1)}, c, group, false);
    }

    // Bands across the face's v direction, shifted by the texture offset's v as a
    // scrolling texture would be.
    void AddStripes(const std::vector<Vector3>& q, const engine::Material& m, float light,
                    DepthGroup& group) {
        // About one band per 0.35 world units, between 2 and 40: a face of length 1 gives 2.86,
        // rounded to 3 bands.
        const float length = (q[3] - q[0]).Length();
        const int bands = std::clamp(static_cast<int>(std::lround(length / 0.35f)), 2, 40);
        const float offset = m.GetTextureOffset("_MainTex").y;
        const Color c = Shade(m.color, light * 0.6f);
        // Starts one band before the visible part and runs past its end, so none is missed at
        // either edge. With 4 bands and offset 0.25, first is 0: band 0 falls outside, bands 1 to
        // 4 start at v 0, 0.25, 0.5 and 0.75, and band 5 starts at 1 and is dropped.
        const double first = std::floor(static_cast<double>(offset) * bands) - 1;
        for (int n = 0; n <= bands + 2; ++n) {
            const double k = first + n;
            const float v0 = static_cast<float>(std::max(0.0, k / bands - offset));
            // A band fills half of its period, which leaves an equal gap of the surface's own
            // colour.
            const float v1 = static_cast<float>(std::min(1.0, (k + 0.5) / bands - offset));
            if (v1 > v0)
                AddPatch(q, 0, 1, v0, v1, c, group);
        }
    }

    // The printed border and centre of a banknote's face.
    void AddNotePrint(const std::vector<Vector3>& q, Color base, float light, DepthGroup& group) {
        // The order matters, as each patch covers the middle of the one before: a darker frame, a
        // lighter field inside it, then the dark centre.
        AddPatch(q, 0.08f, 0.92f, 0.14f, 0.86f, Shade(base, light * 0.78f), group);
        AddPatch(q, 0.14f, 0.86f, 0.24f, 0.76f, Shade(base, light * 1.05f), group);
        AddPatch(q, 0.4f, 0.6f, 0.3f, 0.7f, Shade(base, light * 0.7f), group);
    }

    bool AddPolygon(const std::vector<Vector3>& world, Color color, DepthGroup& group,
                    bool setsDepth) {
        // Returns false when clipping leaves fewer than three corners; the group is then
        // untouched. Otherwise the polygon goes after the ops already in the group, so it is drawn
        // over them.
        std::vector<Vector3> cam;
        cam.reserve(world.size());
        for (auto& p : world)
            cam.push_back(view.ToCamera(p));
        cam = view.ClipNear(cam);
        if (cam.size() < 3)
            return false;
        std::vector<Vector2> points;
        points.reserve(cam.size());
        float farthest = 0, sum = 0;
        for (auto& c : cam) {
            points.push_back(view.Project(c));
            farthest = std::max(farthest, c.z);
            sum += c.z;
        }
        if (setsDepth) {
            group.farthest = farthest;
            group.mean = sum / static_cast<float>(cam.size());
            // The clipped outline is kept, so Hidden and Inside never project a corner that lies
            // before the near plane.
            group.face = cam;
        }
        DisplayList one;
        one.AddPolygon(std::move(points), color);
        group.ops.insert(group.ops.end(), one.ops().begin(), one.ops().end());
        return true;
    }

    const View& view;
    std::vector<DepthGroup> groups;
    std::vector<DepthGroup> bursts;
};

// A text waiting to be drawn after the scene. The pointer is borrowed from the world for the
// length of one Paint call.
struct Label {
    float depth;
    Vector2 at;
    const engine::Text* text;
    float size;
    Color color;
};

// Offsets are looked up by the topmost parent, so a slot's children move with it. An entry for an
// object that has a parent itself has no effect here.
Vector3 OffsetOf(const engine::GameObject* object, const ScenePainter::Offsets* offsets) {
    if (!offsets || offsets->empty())
        return {};
    const engine::Transform* t = object->transform();
    while (t->parent())
        t = t->parent();
    const auto it = offsets->find(t->gameObject());
    return it == offsets->end() ? Vector3{} : it->second;
}

// The part of the canvas's width a spread grid's nearest row spans, and how far it spreads.
constexpr float USED_WIDTH = 0.86f;
// A spread below this is dropped altogether rather than moving the printers a little.
constexpr float SMALLEST_SPREAD = 1.25f;
// Caps the spread when the row shows very narrow.
constexpr float LARGEST_SPREAD = 3;

// The row's slots and the grid they stand in.
struct Grid {
    std::vector<const engine::GameObject*> slots;
    std::vector<Vector3> at;
    int columns = 0;
    float columnSpacing = 0, rowSpacing = 0;
};

// Expects the slots to be listed row by row, and counts as columns those that share the first
// slot's z: z values 0, 0, 0, 2, 2, 2 give 3 columns and a row spacing of 2. A null slot or fewer
// than two slots gives an empty grid, which RowLayout takes as no layout.
Grid GridOf(const game::PrintersManager& row) {
    Grid g;
    for (auto* slot : row.printers) {
        if (!slot)
            return {};
        g.slots.push_back(slot);
        g.at.push_back(slot->transform()->position());
    }
    if (g.at.size() < 2)
        return {};
    for (const auto& p : g.at)
        g.columns += std::fabs(p.z - g.at[0].z) < 1e-3f;
    g.columnSpacing = g.columns > 1 ? std::fabs(g.at[1].x - g.at[0].x) : 0;
    // With a single row there is no next slot to measure, and the spacing stays zero.
    if (static_cast<size_t>(g.columns) < g.at.size())
        g.rowSpacing = std::fabs(g.at[g.columns].z - g.at[0].z);
    return g;
}

// The laid-out shift of a point within a slot's cell.
Vector3 CellShift(const engine::World& world, Vector3 point) {
    // Takes a point in the world as it stands, before any shift, and returns the shift of the slot
    // whose cell it falls in. A point outside the shifted cells stays where it is.
    const auto* row = world.FindFirstObjectByType<game::PrintersManager>(true);
    if (!row)
        return {};
    const auto layout = ScenePainter::RowLayout(world);
    if (layout.empty())
        return {};
    const Grid grid = GridOf(*row);
    for (size_t i = 0; i < grid.slots.size(); ++i) {
        const auto it = layout.find(grid.slots[i]);
        if (it == layout.end())
            continue;
        if (std::fabs(point.x - grid.at[i].x) <= grid.columnSpacing / 2 &&
            std::fabs(point.z - grid.at[i].z) <= grid.rowSpacing / 2)
            return it->second;
    }
    return {};
}

}  // namespace

// Moves slots sideways so that the nearest row fills most of the canvas and a partly filled last
// row stands in the middle. The world itself is not changed; slots that need no shift are left out
// of the result.
ScenePainter::Offsets ScenePainter::RowLayout(const engine::World& world) {
    Offsets out;
    const auto* row = world.FindFirstObjectByType<game::PrintersManager>(true);
    const auto* camera = ActiveCamera(world);
    if (!row || !camera)
        return out;
    const Grid grid = GridOf(*row);
    const int count = std::min<int>(row->printersCount, static_cast<int>(grid.slots.size()));
    // A single row in use stays as it is placed.
    if (grid.columns < 2 || grid.rowSpacing <= 0 || count <= grid.columns)
        return out;
    float centre = 0;
    for (int c = 0; c < grid.columns; ++c)
        centre += grid.at[c].x / grid.columns;
    // Integer division finds the first slot of the last row in use: 8 slots in 3 columns give 7 /
    // 3 * 3 = 6, so slots 6 and 7 form it.
    const int lastRow = (count - 1) / grid.columns * grid.columns;
    float lastCentre = 0;
    for (int i = lastRow; i < count; ++i)
        lastCentre += grid.at[i].x / (count - lastRow);

    // How wide the nearest row shows, printer edge to printer edge.
    const View view(*camera);
    // Takes a printer as 90% of the column spacing wide, so the outer edges lie 45% beyond the
    // outer centres.
    const float half = grid.columnSpacing * 0.45f;
    const Vector3 left = view.ToCamera(grid.at[0] - Vector3{half, 0, 0});
    const Vector3 right = view.ToCamera(grid.at[grid.columns - 1] + Vector3{half, 0, 0});
    float spread = 1;
    // An end before the near plane cannot be projected. The spread then stays 1, though the last
    // row is still centred.
    if (left.z >= view.nearZ && right.z >= view.nearZ) {
        const float span = view.Project(right).x - view.Project(left).x;
        // On a canvas 1080 wide the goal is 928.8 pixels. A row spanning 400 spreads by 2.32, one
        // spanning 200 is held at 3, and one spanning 800 would get 1.16, too little, so it falls
        // back to 1.
        if (span > 0)
            spread = std::min(LARGEST_SPREAD, USED_WIDTH * view.width / span);
        if (spread < SMALLEST_SPREAD)
            spread = 1;
    }
    for (int i = 0; i < count; ++i) {
        if (!row->IsActive(i))
            continue;
        // The last row is centred before the spread is applied. With columns at -2, 0 and 2 and
        // two slots in the last row, their mean is -1, so they move to -1 and 1; a spread of 2
        // then puts them at -2 and 2.
        const float x = grid.at[i].x + (i >= lastRow ? centre - lastCentre : 0);
        const float shifted = centre + (x - centre) * spread;
        if (std::fabs(shifted - grid.at[i].x) > 1e-4f)
            out[grid.slots[i]] = {shifted - grid.at[i].x, 0, 0};
    }
    return out;
}

// The first enabled camera in the world's object order wins if there are several.
const engine::Camera* ScenePainter::ActiveCamera(const engine::World& world) {
    for (auto* object : world.Objects())
        if (!object->IsDestroyed() && object->activeInHierarchy())
            if (auto* camera = object->GetComponent<engine::Camera>(); camera && camera->enabled())
                return camera;
    return nullptr;
}

// Returned by value, so a caller can hold on to it and pass it as `seen` after the camera has
// moved.
std::optional<ScenePainter::Viewpoint> ScenePainter::CameraViewpoint(const engine::World& world) {
    const auto* camera = ActiveCamera(world);
    if (!camera)
        return std::nullopt;
    const auto* t = camera->gameObject()->transform();
    return Viewpoint{t->position(), t->rotation()};
}

std::optional<Vector2> ScenePainter::Project(const engine::World& world, Vector3 point,
                                             const Viewpoint* seen) {
    const auto* camera = ActiveCamera(world);
    if (!camera)
        return std::nullopt;
    const View view(*camera, seen);
    // Adds the grid's shift, so the result matches where Paint draws things in that cell. Offsets
    // that a caller gives to Paint are not included.
    const Vector3 c = view.ToCamera(point + CellShift(world, point));
    if (c.z < view.nearZ)
        return std::nullopt;
    return view.Project(c);
}

float ScenePainter::LabelScale(const engine::World& world, Vector3 point, const Viewpoint* seen) {
    const auto* camera = ActiveCamera(world);
    if (!camera)
        return 1;
    const View view(*camera, seen);
    const float z = view.ToCamera(point).z;
    // Must stay the same formula as the label size in Paint, or things scaled with this would not
    // match the labels. Up to REFERENCE_DEPTH the factor is 1, beyond it shrinks with distance
    // down to the smallest factor.
    return z <= 0 ? SMALLEST_LABEL_FACTOR
                  : std::clamp(REFERENCE_DEPTH / z, SMALLEST_LABEL_FACTOR, 1.0f);
}

float ScenePainter::PixelsPerUnit(const engine::World& world, Vector3 point,
                                  const Viewpoint* seen) {
    const auto* camera = ActiveCamera(world);
    if (!camera)
        return 0;
    const View view(*camera, seen);
    const Vector3 c = view.ToCamera(point);
    // Zero tells the caller that the point is too near or behind the camera.
    return c.z < view.nearZ ? 0 : view.PixelsPerUnit(c.z);
}

void ScenePainter::Paint(const engine::World& world, DisplayList& list, const Offsets* offsets,
                         const Viewpoint* seen, const LabelEmphasis* emphasis) {
    const auto* camera = ActiveCamera(world);
    if (!camera)
        return;
    const View view(*camera, seen);
    Color background = camera->background;
    // Forced opaque so that nothing already in the list shines through.
    background.a = 1;
    list.AddRect({0, 0, view.width, view.height}, background);

    Offsets laidOut = RowLayout(world);
    // The caller's offsets add to the grid's shifts instead of replacing them. An object without a
    // shift starts from the zero that operator[] inserts.
    if (offsets)
        for (const auto& [object, by] : *offsets)
            laidOut[object] = laidOut[object] + by;
    offsets = &laidOut;

    MeshPass meshes(view);
    std::vector<Label> labels;
    std::vector<Vector3> labelPoints;
    const double now = world.time().time;
    for (auto* object : world.Objects()) {
        // Objects with a RectTransform belong to the canvas, not to the scene, and are left out
        // here.
        if (object->IsDestroyed() || !object->activeInHierarchy() ||
            object->GetComponent<engine::RectTransform>())
            continue;
        const Vector3 offset = OffsetOf(object, offsets);
        if (auto* r = object->GetComponent<engine::Renderer>(); r && r->enabled() && r->visible)
            meshes.AddRenderer(*r, offset);
        if (auto* p = object->GetComponent<engine::ParticleSystem>(); p && p->enabled())
            meshes.AddBurst(*p, now, offset);
        if (auto* text = object->GetComponent<engine::Text>(); text && text->enabled()) {
            const auto* t = object->transform();
            const Vector3 lossy = t->lossyScale();
            const Vector3 c = view.ToCamera(t->position() + offset);
            // A text scaled to nothing is skipped, and so is one that cannot be projected.
            if (lossy.x != 0 && lossy.y != 0 && c.z >= view.nearZ) {
                const float perspective =
                    std::clamp(REFERENCE_DEPTH / c.z, SMALLEST_LABEL_FACTOR, 1.0f);
                float size = text->fontSize * std::fabs(t->localScale.y) * perspective;
                Color color = text->color;
                // Without an emphasis map the iterator is a mere placeholder; the check of
                // `emphasis` below comes first, so it is never compared.
                const auto it = emphasis ? emphasis->find(text) : LabelEmphasis::const_iterator{};
                if (emphasis && it != emphasis->end() && it->second > 0) {
                    constexpr Color BRIGHT{1, 0.95f, 0.5f, 1};
                    // Strengths above 1 count as 1, so the colour stops at BRIGHT. At 0.5 a red of
                    // 0.2 becomes 0.6, and the text grows by half of EMPHASIS_GROWTH.
                    const float k = std::min(it->second, 1.0f);
                    size *= 1 + EMPHASIS_GROWTH * k;
                    color = {color.r + (BRIGHT.r - color.r) * k, color.g + (BRIGHT.g - color.g) * k,
                             color.b + (BRIGHT.b - color.b) * k, color.a + (1 - color.a) * k};
                }
                labels.push_back({c.z, view.Project(c), text, size, color});
                // Filled in step with `labels`: the same index means the same label here and in
                // `hidden`.
                labelPoints.push_back(c);
            }
        }
    }
    // Tested after the walk over the objects, because a face added later may cover an earlier
    // label.
    std::vector<bool> hidden;
    for (auto& c : labelPoints)
        hidden.push_back(meshes.Hidden(c));
    meshes.Emit(list);
    std::vector<size_t> order(labels.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices instead of the labels, so that `hidden` still matches. Far labels come first
    // and nearer ones are written over them.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return labels[a].depth > labels[b].depth; });
    for (size_t i : order) {
        if (hidden[i])
            continue;
        const auto& l = labels[i];
        list.AddText({l.at.x, l.at.y, 0, 0}, l.text->text, l.size, l.color);
    }
}

}  // namespace app
