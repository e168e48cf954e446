#include "app/scenes/EconomySceneConfig.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/KnownFields.h"

namespace app {

namespace {

constexpr const char* SECTION = "economy";
constexpr int MAX_SLOTS = 50;
// Framing of the default views: a 1080 x 1920 screen, a 60 degree vertical field of view,
// the printers kept between the button bar and the level bar.
constexpr float VIEW_PITCH = 52;
constexpr float VIEW_TAN_HALF_FOV = 0.57735027f;
constexpr float VIEW_ASPECT = 1080.0f / 1920.0f;
constexpr float SAFE_LEFT = 0.08f, SAFE_RIGHT = 0.92f, SAFE_BOTTOM = 0.24f, SAFE_TOP = 0.78f;
// The box a printer takes around its slot position.
constexpr float PRINTER_HALF_WIDTH = 0.9f, PRINTER_FRONT = -1.9f, PRINTER_BACK = 1.2f,
                PRINTER_HEIGHT = 2.7f;

std::string Field(const std::string& name) {
    return std::string(SECTION) + "." + name;
}

float ReadNumber(const ConfigFile& scene, const std::string& path, float def) {
    return static_cast<float>(scene.Number(path, def));
}

engine::Vector3 ReadVector(const ConfigFile& scene, const std::string& path,
                           const nlohmann::json& node) {
    if (!node.is_array() || node.size() != 3)
        scene.Fail(path, "must be a list of three numbers [x, y, z]");
    float v[3];
    for (int i = 0; i < 3; ++i) {
        if (!node[i].is_number() || !std::isfinite(node[i].get<double>()))
            scene.Fail(path, "must be a list of three numbers [x, y, z]");
        v[i] = node[i].get<float>();
    }
    return {v[0], v[1], v[2]};
}

const nlohmann::json& ReadList(const ConfigFile& scene, const std::string& path, size_t size) {
    const auto& list = scene.RequireArray(path);
    if (list.size() != size)
        scene.Fail(path, "must hold exactly " + std::to_string(size) + " entries, not " +
                             std::to_string(list.size()));
    return list;
}

}  // namespace

engine::Vector3 EconomySceneConfig::SlotPosition(int index) const {
    const int column = index % columns;
    const int row = index / columns;
    const float centre = (columns - 1) / 2.0f;
    return {(column - centre) * columnSpacing, 0, row * rowSpacing};
}

std::array<EconomySceneConfig::CameraView, EconomySceneConfig::CAMERA_VIEWS>
EconomySceneConfig::FramingViews(const EconomySceneConfig& layout) {
    const float pitch = VIEW_PITCH * std::numbers::pi_v<float> / 180;
    const engine::Vector3 forward{0, -std::sin(pitch), std::cos(pitch)};
    const engine::Quaternion inverse = engine::Quaternion::Euler(VIEW_PITCH, 0, 0).Inverse();
    std::array<CameraView, CAMERA_VIEWS> views{};
    for (int k = 0; k < CAMERA_VIEWS; ++k) {
        const int shown = std::min(k < 5 ? k + 1 : 5 * (k - 3), MAX_SLOTS);
        engine::Vector3 low{1e9f, 0, 1e9f}, high{-1e9f, PRINTER_HEIGHT, -1e9f};
        for (int i = 0; i < shown; ++i) {
            const auto p = layout.SlotPosition(i);
            low = {std::min(low.x, p.x - PRINTER_HALF_WIDTH), 0,
                   std::min(low.z, p.z + PRINTER_FRONT)};
            high = {std::max(high.x, p.x + PRINTER_HALF_WIDTH), PRINTER_HEIGHT,
                    std::max(high.z, p.z + PRINTER_BACK)};
        }
        const engine::Vector3 centre = (low + high) * 0.5f;
        auto fits = [&](engine::Vector3 eye) {
            for (int corner = 0; corner < 8; ++corner) {
                const engine::Vector3 w{(corner & 1) ? high.x : low.x,
                                        (corner & 2) ? high.y : low.y,
                                        (corner & 4) ? high.z : low.z};
                const engine::Vector3 local = inverse * (w - eye);
                if (local.z <= 0.1f)
                    return false;
                const float sx =
                    0.5f + 0.5f * local.x / (local.z * VIEW_TAN_HALF_FOV * VIEW_ASPECT);
                const float sy = 0.5f + 0.5f * local.y / (local.z * VIEW_TAN_HALF_FOV);
                if (sx < SAFE_LEFT || sx > SAFE_RIGHT || sy < SAFE_BOTTOM || sy > SAFE_TOP)
                    return false;
            }
            return true;
        };
        float distance = 2;
        while (distance < 500 && !fits(centre - forward * distance))
            distance += 0.25f;
        const engine::Vector3 eye = centre - forward * distance;
        auto round2 = [](float v) { return std::round(v * 100) / 100; };
        views[k] = {{round2(eye.x), round2(eye.y), round2(eye.z)}, {VIEW_PITCH, 0, 0}};
    }
    return views;
}

EconomySceneConfig EconomySceneConfig::Read(const ConfigFile& scene) {
    EconomySceneConfig c;
    if (scene.Has(SECTION))
        scene.RequireObject(SECTION);
    c.slots = scene.Int(Field("slots"), c.slots, engine::Bounds::From(1, MAX_SLOTS));
    // Tuning numbers live in the economy file; one left here would silently do nothing.
    for (const char* moved : {"startingMoney", "printInterval"})
        if (scene.Has(Field(moved)))
            scene.Fail(Field(moved),
                       std::string("belongs in the economy file (config/economy.json, "
                                   "field \"") +
                           moved + "\")");
    scene.OnlyFields(SECTION, {"slots", "layout", "noteAnchors", "cameras"});
    if (scene.Has(Field("layout")))
        scene.RequireObject(Field("layout"));
    scene.OnlyFields(Field("layout"), {"columns", "columnSpacing", "rowSpacing"});
    c.columns = scene.Int(Field("layout.columns"), c.columns, engine::Bounds::AtLeast(1));
    c.columnSpacing = ReadNumber(scene, Field("layout.columnSpacing"), c.columnSpacing);
    c.rowSpacing = ReadNumber(scene, Field("layout.rowSpacing"), c.rowSpacing);
    if (scene.Has(Field("noteAnchors"))) {
        const auto& list = ReadList(scene, Field("noteAnchors"), NOTE_ANCHORS);
        for (int i = 0; i < NOTE_ANCHORS; ++i)
            c.noteAnchors[i] =
                ReadVector(scene, Field("noteAnchors") + "[" + std::to_string(i) + "]", list[i]);
    }
    c.cameras = FramingViews(c);
    if (scene.Has(Field("cameras"))) {
        const auto& list = ReadList(scene, Field("cameras"), CAMERA_VIEWS);
        for (int i = 0; i < CAMERA_VIEWS; ++i) {
            const std::string path = Field("cameras") + "[" + std::to_string(i) + "]";
            if (!list[i].is_object() || !list[i].contains("position"))
                scene.Fail(path, "must be an object with \"position\" and \"rotation\"");
            engine::CheckKnownFields(list[i], scene.name(), path, {"position", "rotation"});
            c.cameras[i].position = ReadVector(scene, path + ".position", list[i]["position"]);
            if (list[i].contains("rotation"))
                c.cameras[i].rotation = ReadVector(scene, path + ".rotation", list[i]["rotation"]);
        }
    }
    return c;
}

}  // namespace app
