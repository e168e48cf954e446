/*
 * Reads the layout of the printer slots, the note's path and the camera views, and works out views
 * that fit the printers when the scene gives none. Read starts from the defaults, so absent fields
 * keep them. The layout has to be read before FramingViews runs, because that calls SlotPosition,
 * which uses the columns and spacings. A "cameras" list then overwrites the computed views entry
 * by entry.
 */
#include "app/scenes/EconomySceneConfig.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "engine/ConfigFields.h"

namespace app {

namespace {

constexpr const char* SECTION = "economy";
constexpr int MAX_SLOTS = 50;
// Framing of the default views: a 1080 x 1920 screen, a 60 degree vertical field of view,
// the printers kept between the button bar and the level bar.
constexpr float VIEW_PITCH = 52;
constexpr float VIEW_TAN_HALF_FOV = 0.57735027f;
constexpr float VIEW_ASPECT = 1080.0f / 1920.0f;
// Fractions of the screen, with 0 at the left and bottom edges: on a height of 1920, the printers
// stay between 0.24 x 1920 = 460.8 and 0.78 x 1920 = 1497.6.
constexpr float SAFE_LEFT = 0.08f, SAFE_RIGHT = 0.92f, SAFE_BOTTOM = 0.24f, SAFE_TOP = 0.78f;
// The box a printer takes around its slot position.
constexpr float PRINTER_HALF_WIDTH = 0.9f, PRINTER_FRONT = -1.9f, PRINTER_BACK = 1.2f,
                PRINTER_HEIGHT = 2.7f;

// Keeps coordinates far inside the range of float, so the narrowing in AsPoint cannot overflow.
constexpr double MAX_COORDINATE = 1e15;

constexpr const char* NOT_A_POINT = "must be a list of three numbers [x, y, z]";

// The point [x, y, z] that `node` holds, if it holds one.
std::optional<engine::Vector3> AsPoint(const nlohmann::json& node) {
    auto number = [](const nlohmann::json& v) {
        return v.is_number() && std::abs(v.get<double>()) <= MAX_COORDINATE;
    };
    if (!node.is_array() || node.size() != 3 || !number(node[0]) || !number(node[1]) ||
        !number(node[2]))
        return std::nullopt;
    return engine::Vector3{node[0].get<float>(), node[1].get<float>(), node[2].get<float>()};
}

engine::Vector3 ReadPoint(const engine::ConfigSection& owner, const char* key) {
    const auto point = AsPoint(owner.Require(key));
    if (!point)
        owner.Fail(key, NOT_A_POINT);
    return *point;
}

}  // namespace

// Centres the columns on x = 0. With the default 5 columns, centre is 2, so index 7 is column 2,
// row 1 and stands at x = 0, z = 3.6, while index 0 stands at x = -4.4. Needs columns to be at
// least 1, which Read enforces.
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
        // k = 4 shows 5 printers, k = 5 shows 5 * 2 = 10 and k = 13 shows 50. The configured slot
        // count plays no part.
        const int shown = std::min(k < 5 ? k + 1 : 5 * (k - 3), MAX_SLOTS);
        // Starts inside out, so the first printer's box replaces both the x and the z limits.
        engine::Vector3 low{1e9f, 0, 1e9f}, high{-1e9f, PRINTER_HEIGHT, -1e9f};
        for (int i = 0; i < shown; ++i) {
            const auto p = layout.SlotPosition(i);
            low = {std::min(low.x, p.x - PRINTER_HALF_WIDTH), 0,
                   std::min(low.z, p.z + PRINTER_FRONT)};
            high = {std::max(high.x, p.x + PRINTER_HALF_WIDTH), PRINTER_HEIGHT,
                    std::max(high.z, p.z + PRINTER_BACK)};
        }
        const engine::Vector3 centre = (low + high) * 0.5f;
        // Tests all eight corners of the box; the bits of corner pick low or high on each axis, so
        // 5 takes high x, low y and high z.
        auto fits = [&](engine::Vector3 eye) {
            for (int corner = 0; corner < 8; ++corner) {
                const engine::Vector3 w{(corner & 1) ? high.x : low.x,
                                        (corner & 2) ? high.y : low.y,
                                        (corner & 4) ? high.z : low.z};
                const engine::Vector3 local = inverse * (w - eye);
                // A corner at or behind the eye has no valid projection, and the divisions below
                // need a positive depth.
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
        // Backs away along the view axis in steps of 0.25 until the box fits. The limit of 500
        // ends the loop for a layout that does not fit by then, and that distance is used.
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
    const auto economy = scene.Root().Section(SECTION);
    if (!economy) {
        c.cameras = FramingViews(c);
        return c;
    }
    economy->Read("slots", c.slots, engine::Bounds::From(1, MAX_SLOTS));
    // Tuning numbers live in the economy file; one left here would silently do nothing.
    for (const char* moved : {"startingMoney", "printInterval"})
        if (economy->Has(moved))
            economy->Fail(moved, std::string("belongs in the economy file (config/economy.json, "
                                             "field \"") +
                                     moved + "\")");
    economy->OnlyFields({"slots", "layout", "noteAnchors", "cameras"});
    if (const auto layout = economy->Section("layout")) {
        layout->OnlyFields({"columns", "columnSpacing", "rowSpacing"});
        layout->Read("columns", c.columns, engine::Bounds::AtLeast(1));
        layout->Read("columnSpacing", c.columnSpacing);
        layout->Read("rowSpacing", c.rowSpacing);
    }
    if (const auto anchors = economy->List("noteAnchors")) {
        anchors->RequireSize(NOTE_ANCHORS);
        for (int i = 0; i < NOTE_ANCHORS; ++i) {
            const auto point = AsPoint((*anchors)[i]);
            if (!point)
                anchors->Fail(i, NOT_A_POINT);
            c.noteAnchors[i] = *point;
        }
    }
    c.cameras = FramingViews(c);
    if (const auto cameras = economy->List("cameras")) {
        cameras->RequireSize(CAMERA_VIEWS);
        for (int i = 0; i < CAMERA_VIEWS; ++i) {
            if (!(*cameras)[i].is_object() || !(*cameras)[i].contains("position"))
                cameras->Fail(i, "must be an object with \"position\" and \"rotation\"");
            const engine::ConfigSection view = cameras->Section(i);
            view.OnlyFields({"position", "rotation"});
            c.cameras[i].position = ReadPoint(view, "position");
            // Without a rotation, the entry keeps the pitch of the computed view.
            if (view.Has("rotation"))
                c.cameras[i].rotation = ReadPoint(view, "rotation");
        }
    }
    return c;
}

}  // namespace app
