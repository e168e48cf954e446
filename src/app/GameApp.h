#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/config/ConfigFile.h"
#include "app/scenes/SceneSettings.h"
#include "engine/DataFolderLock.h"
#include "engine/PrefsBackend.h"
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
    bool inMemoryPrefs = false;         // tests and tools that need no disk
    // A front end's own preference storage (the web page's); when set, it wins over the two above.
    std::function<std::unique_ptr<engine::PrefsBackend>()> prefsBackend;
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
// data folder against other games and writing tools (ConfigError when another holds it),
// opens the save store in it, installs the simulated device, and owns the World with
// its two scenes: 0 the loading scene, 1 the game scene.
class GameApp {
  public:
    explicit GameApp(AppOptions options);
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
    services::SimulatedDevice& device() { return *simulatedDevice; }
    const ConfigFile& product() const { return productConfig; }
    const ConfigFile& sceneContent() const { return sceneConfig; }
    const game::EconomyTuning& economy() const { return economyTuning; }
    const std::filesystem::path& dataDir() const { return dataFolder; }

    static constexpr int LOADING_SCENE = 0;
    static constexpr int GAME_SCENE = 1;
    static constexpr int EXIT_SAVES_LOST = 3;

  private:
    std::filesystem::path dataFolder;
    // Held for the whole run and let go last, after the final flush.
    std::optional<engine::DataFolderLock> folderLock;
    ConfigFile productConfig;
    ConfigFile sceneConfig;
    game::EconomyTuning economyTuning;
    SceneSettings sceneSettings;
    std::shared_ptr<services::SimulatedDevice> simulatedDevice;
    std::unique_ptr<engine::World> engineWorld;
    std::unique_ptr<SceneContext> context;
    bool shutDown = false;
};

}  // namespace app
