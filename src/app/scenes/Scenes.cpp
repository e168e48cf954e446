#include "app/scenes/Scenes.h"

#include "app/scenes/SceneParts.h"

namespace app {

void ConfigureSaveStore(const ConfigFile& product) {
    (void)product;  // the save store's keys are applied here once the store is in
}

void RegisterScenes(engine::World& world, const SceneContext& context) {
    world.scenes().AddScene("LoadingScene",
                            [&context](engine::World& w) { BuildLoadingScene(w, context); });
    world.scenes().AddScene("RealLevel",
                            [&context](engine::World& w) { BuildGameScene(w, context); });
}

void BuildLoadingScene(engine::World& world, const SceneContext& context) {
    BuildSceneBasics(world, context, "LoadingCamera");
}

void BuildGameScene(engine::World& world, const SceneContext& context) {
    BuildSceneBasics(world, context, "GameCamera");
}

}  // namespace app
