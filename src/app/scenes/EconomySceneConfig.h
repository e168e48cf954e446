#pragma once

#include <array>
#include <vector>

#include "app/config/ConfigFile.h"
#include "engine/Math.h"

namespace app {

// The game scene's economy content, section "economy" of config/scene.json. Every field
// is optional; config/README.md lists the defaults. Malformed fields fail with a
// ConfigError naming the file and the field.
struct EconomySceneConfig {
    static constexpr int CAMERA_VIEWS = 14;
    static constexpr int NOTE_ANCHORS = 7;

    struct CameraView {
        engine::Vector3 position;
        engine::Vector3 rotation;  // Euler angles in degrees
    };

    int slots = 50;
    // Slot i stands at column i % columns, row i / columns; rows go back from the front.
    int columns = 5;
    float columnSpacing = 2.2f;
    float rowSpacing = 3.6f;
    // The note's path, relative to its printer: from the hole over the belt, under the
    // press, into the tray.
    std::array<engine::Vector3, NOTE_ANCHORS> noteAnchors{{{0, 1.0f, 0.8f},
                                                           {0, 1.16f, 0.55f},
                                                           {0, 1.16f, 0.2f},
                                                           {0, 1.16f, -0.1f},
                                                           {0, 1.16f, -0.35f},
                                                           {0, 0.5f, -1.3f},
                                                           {0, 0.42f, -1.55f}}};
    // View k shows the printers of printer counts 1..5 (k = 0..4), then 5 more per view.
    std::array<CameraView, CAMERA_VIEWS> cameras{};

    engine::Vector3 SlotPosition(int index) const;
    // Views that frame the printers each is for, from the front and above, clear of the
    // top and bottom UI.
    static std::array<CameraView, CAMERA_VIEWS> FramingViews(const EconomySceneConfig& layout);
    static EconomySceneConfig Read(const ConfigFile& scene);
};

}  // namespace app
