#pragma once

#include "app/GameApp.h"
#include "vaultkeep/VaultkeepConfig.h"

namespace app {

// The save store's scramble keys from the account configuration, read as the vaultkeep tool
// reads them.
vaultkeep::VaultkeepConfig SaveStoreKeys(const ConfigFile& product);

// Applies the account configuration's save-store settings (the scramble keys).
void ConfigureSaveStore(const ConfigFile& product);

// Reads every field of the account configuration and the scene content that the scenes
// will use; throws ConfigError naming the first bad one. Returns the scene content as the
// scene builders take it.
SceneSettings CheckConfiguration(const ConfigFile& product, const ConfigFile& scene);

// Adds the loading scene (0) and the game scene (1) to the world's scene list.
void RegisterScenes(engine::World& world, const SceneContext& context);

// The scenes, each assembled from parts in the order their objects must be created.
void BuildLoadingScene(engine::World& world, const SceneContext& context);
void BuildGameScene(engine::World& world, const SceneContext& context);

}  // namespace app
