#include "app/scenes/Scenes.h"

#include "app/scenes/EconomySceneConfig.h"
#include "app/scenes/LoadingSceneConfig.h"
#include "app/scenes/SceneParts.h"
#include "vaultkeep/Vaultkeep.h"

namespace app {

void ConfigureSaveStore(const ConfigFile& product) {
    vaultkeep::Vaultkeep::Configure(
        {product.RequireInt("vaultkeep.key1"), product.RequireInt("vaultkeep.key2")});
}

void RegisterScenes(engine::World& world, const SceneContext& context) {
    // Scene content is checked now, so that a bad field stops the run before it starts.
    EconomySceneConfig::Read(context.scene);
    LoadingSceneConfig::Read(context.scene);
    world.scenes().AddScene("LoadingScene",
                            [&context](engine::World& w) { BuildLoadingScene(w, context); });
    world.scenes().AddScene("RealLevel",
                            [&context](engine::World& w) { BuildGameScene(w, context); });
}

void BuildLoadingScene(engine::World& world, const SceneContext& context) {
    BuildSceneBasics(world, context, "LoadingCamera");
    BuildLoadingScreen(world, context);
    BuildConnectivityWatchdog(world, context);
    BuildSdkStartup(world, context);
    BuildEventReporting(world, context);
    BuildAds(world, context);
    BuildConsentForm(world, context);
}

void BuildGameScene(engine::World& world, const SceneContext& context) {
    BuildSceneBasics(world, context, "GameCamera");
    BuildEconomy(world, context);
    BuildLevelTimer(world, context);
    BuildAdRewards(world, context);
}

}  // namespace app
