/*
 * Connects the two configuration files to the scenes: it validates them, sets up the save store
 * and registers the builders that assemble each scene from its parts. CheckConfiguration runs the
 * readers one after another, so the first bad field ends the check before any settings are
 * returned.
 */
#include "app/scenes/Scenes.h"

#include "app/scenes/AdPacingConfig.h"
#include "app/scenes/EconomySceneConfig.h"
#include "app/scenes/LoadingSceneConfig.h"
#include "app/scenes/SceneParts.h"
#include "app/scenes/SdkSceneConfig.h"
#include "vaultkeep/Vaultkeep.h"

namespace app {

namespace {

// The sections each file may hold; the readers below check the fields inside them.
void CheckSections(const ConfigFile& product, const ConfigFile& scene) {
    // The empty path means the top level; a new section must be added here or it is refused.
    product.OnlyFields("", {"vaultkeep", "mediation", "attribution", "social", "adUnits"});
    scene.OnlyFields("", {"economy", "loading", "startup", "events", "ads"});
}

}  // namespace

vaultkeep::VaultkeepConfig SaveStoreKeys(const ConfigFile& product) {
    product.OnlyFields("vaultkeep", {"key1", "key2"});
    return {product.RequireInt("vaultkeep.key1"), product.RequireInt("vaultkeep.key2")};
}

void ConfigureSaveStore(const ConfigFile& product) {
    vaultkeep::Vaultkeep::Configure(SaveStoreKeys(product));
}

SceneSettings CheckConfiguration(const ConfigFile& product, const ConfigFile& scene) {
    CheckSections(product, scene);
    // Called for its checks alone; ConfigureSaveStore reads the keys again.
    SaveStoreKeys(product);
    CheckSdkAccounts(product);
    CheckEventTokens(product);
    CheckAdUnitIds(product);
    SceneSettings settings;
    settings.economy = EconomySceneConfig::Read(scene);
    settings.loading = LoadingSceneConfig::Read(scene);
    settings.sdk = SdkSceneConfig::Read(scene);
    // Also only a check, as the result is dropped.
    AdPacingConfig::Read(scene);
    return settings;
}

void RegisterScenes(engine::World& world, const SceneContext& context) {
    // The builders keep a reference to the context, not a copy, so it must outlive every scene
    // load.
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
    // Needs the mediation start-up and the lifetime-value collector from the two calls above; the
    // consent form stays last so that it covers everything.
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
