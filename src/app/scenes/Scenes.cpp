#include "app/scenes/Scenes.h"

#include "app/scenes/SceneParts.h"
#include "vaultkeep/Vaultkeep.h"

namespace app {

void ConfigureSaveStore(const ConfigFile& product) {
    vaultkeep::Vaultkeep::Configure(
        {product.RequireInt("vaultkeep.key1"), product.RequireInt("vaultkeep.key2")});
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
