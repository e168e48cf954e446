#pragma once

#include "app/config/ConfigFile.h"

namespace app {

// The loading scene's content, section "loading" of config/scene.json. Every field is
// optional; config/README.md lists the defaults. Malformed fields fail with a ConfigError
// naming the file and the field.
struct LoadingSceneConfig {
    float barStart = 0.1f;
    float totalMB = 1536;
    float duration = 3;

    static LoadingSceneConfig Read(const ConfigFile& scene);
};

}  // namespace app
