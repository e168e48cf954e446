#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ExitStatus.h"
#include "app/Platform.h"
#include "app/SimulatedServices.h"
#include "app/config/ConfigFile.h"
#include "app/scenes/SceneSettings.h"
#include "engine/PlatformPrefs.h"
#include "engine/World.h"
#include "game/EconomyTuning.h"
#include "services/SimulatedDevice.h"

namespace app {

// Where a run takes its files from. Empty paths mean the shipped defaults.
struct AppOptions {
    std::filesystem::path dataDir;      // default: the platform data folder
    std::filesystem::path productFile;  // default: config/product.json
    std::filesystem::path deviceFile;   // default: config/device/default.json
    std::filesystem::path sceneFile;    // default: config/scene.json
    std::filesystem::path economyFile;  // default: config/economy.json
};

// Finds a shipped configuration file: beside the working folder first, then beside the
// installed program (build/bin/../../config).
std::filesystem::path FindConfigFile(const std::filesystem::path& relative);

// What the scene builders read: the account configuration, the scene content (as read at
// start, and as the file it came from), the simulated device and the economy's tuning.
struct SceneContext {
    const ConfigFile& product;
    const SceneSettings& settings;
    const ConfigFile& scene;
    services::SimulatedDevice& device;
    const game::EconomyTuning& economy;
};

// One run of the game, whatever drives it (window, script, simulator): it loads the
// configuration (throwing ConfigError on bad input, before anything starts), holds the
// data folder with the platform's guard (ConfigError when another holds it), opens the
// platform's preference store in it, installs the simulated device and services, and owns
// the World with its two scenes: 0 the loading scene, 1 the game scene.
class GameApp {
  public:
    GameApp(AppOptions options, const Platform& platform);
    ~GameApp();

    // Opens the loading scene.
    void Start();
    void Step(double realSeconds);
    // Raises the quit notification and flushes every save.
    void Shutdown();
    // The run's exit status from the front end's: EXIT_SAVES_LOST instead of 0 when the
    // preference store was removed or replaced during the run.
    int ExitStatus(int frontEndStatus);

    engine::World& world() { return *engineWorld; }
    // The simulated services this run installed, for front ends to act on.
    const SimulatedServices& simulated() const { return simulatedServices->services(); }
    const ConfigFile& product() const { return productConfig; }
    const ConfigFile& sceneContent() const { return sceneConfig; }
    const game::EconomyTuning& economy() const { return economyTuning; }
    const std::filesystem::path& dataDir() const { return dataFolder; }

    static constexpr int LOADING_SCENE = 0;
    static constexpr int GAME_SCENE = 1;
    static constexpr int EXIT_SAVES_LOST = app::EXIT_SAVES_LOST;

  private:
    std::filesystem::path dataFolder;
    // Held for the whole run and let go last, after the final flush.
    std::unique_ptr<DataFolderGuard> folderGuard;
    // Closed before the guard lets the folder go, and after the World's objects are gone.
    std::optional<engine::ScopedPrefsInstall> storeInstall;
    ConfigFile productConfig;
    ConfigFile sceneConfig;
    game::EconomyTuning economyTuning;
    SceneSettings sceneSettings;
    std::shared_ptr<services::SimulatedDevice> simulatedDevice;
    // Outlives the World, whose objects may still call them as they go.
    std::unique_ptr<SimulatedServiceSet> simulatedServices;
    std::unique_ptr<engine::World> engineWorld;
    std::unique_ptr<SceneContext> context;
    bool shutDown = false;
};

}  // namespace app
