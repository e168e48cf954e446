#pragma once

#include "app/scenes/EconomySceneConfig.h"
#include "app/scenes/LoadingSceneConfig.h"
#include "app/scenes/SdkSceneConfig.h"

namespace app {

// The scene content as the scene builders take it, read and checked once when the app
// starts. The ad pacing is not here: each build reads its own, because the brackets it
// makes are live objects handed to that build's ad manager.
struct SceneSettings {
    EconomySceneConfig economy;
    LoadingSceneConfig loading;
    SdkSceneConfig sdk;
};

}  // namespace app
