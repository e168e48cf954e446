/*
 * Builds one run of the game from its configuration files and drives it to a clean end. The
 * constructor settles the configuration, the simulated device and its services first, then claims
 * the data folder, opens the preference store in it and registers the scenes. Start, Step and
 * Shutdown then pass control to the World. Shutdown ends by flushing the preference store, whose
 * state also decides the exit status.
 */
#include "app/GameApp.h"

#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include "app/scenes/EconomyTuningConfig.h"
#include "app/scenes/Scenes.h"
#include "engine/Application.h"
#include "engine/DurableFolder.h"
#include "engine/PlatformPrefs.h"
#include "services/ServiceOutbox.h"

namespace app {

namespace {

// Gives an empty path when the link cannot be read; the candidates built on it are then relative
// to the working folder.
std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// A path given by the caller is loaded as it stands, with no fallback to the shipped file. Only
// when no path is given and the search finds nothing does an empty JSON object stand in.
ConfigFile LoadOptional(const std::filesystem::path& given, const char* shipped) {
    if (!given.empty())
        return ConfigFile::Load(given);
    const auto found = FindConfigFile(shipped);
    if (found.empty())
        return ConfigFile(nlohmann::json::object(), shipped);
    return ConfigFile::Load(found);
}

ConfigFile LoadRequired(const std::filesystem::path& given, const char* shipped) {
    if (!given.empty())
        return ConfigFile::Load(given);
    const auto found = FindConfigFile(shipped);
    if (found.empty())
        throw ConfigError(std::string(shipped) + ": cannot find the file");
    return ConfigFile::Load(found);
}

}  // namespace

// The first regular file wins, and a folder of that name is passed over. For a program in
// /opt/build/bin, the second candidate for config/scene.json normalizes to /opt/config/scene.json.
// An empty result means not found.
std::filesystem::path FindConfigFile(const std::filesystem::path& relative) {
    std::error_code ec;
    const std::filesystem::path candidates[] = {
        std::filesystem::current_path(ec) / relative,
        ExecutableDir() / "../../" / relative,
        ExecutableDir() / "../share/mintpress" / relative,
    };
    for (auto& c : candidates)
        if (std::filesystem::is_regular_file(c, ec))
            return c.lexically_normal();
    return {};
}

GameApp::GameApp(AppOptions options, const Platform& platform)
    : dataFolder(options.dataDir.empty() ? engine::Application::DefaultDataFolder()
                                         : options.dataDir),
      productConfig(LoadRequired(options.productFile, "config/product.json")),
      sceneConfig(LoadOptional(options.sceneFile, "config/scene.json")),
      economyTuning(
          EconomyTuningConfig::Read(LoadOptional(options.economyFile, "config/economy.json"))) {
    if (!platform.openPrefs || !platform.guardFolder)
        throw std::invalid_argument("GameApp: the platform gives no preference store or guard");
    services::DeviceProfile profile;
    if (!options.deviceFile.empty()) {
        profile = services::DeviceProfile::Load(options.deviceFile);
    } else if (auto shipped = FindConfigFile("config/device/default.json"); !shipped.empty()) {
        profile = services::DeviceProfile::Load(shipped);
    }
    simulatedDevice = std::make_shared<services::SimulatedDevice>(std::move(profile));
    services::SimulatedDevice::Install(simulatedDevice);
    simulatedServices = std::make_unique<SimulatedServiceSet>(simulatedDevice);
    // Any profile platform but "ios" runs as Android, so the parser only ever gets one of two
    // fixed names.
    engine::Application::SetPlatform(*engine::ParseRuntimePlatform(
        simulatedDevice->profile().platform == "ios" ? "ios" : "android"));
    // A run refused for its configuration leaves the data folder untouched.
    sceneSettings = CheckConfiguration(productConfig, sceneConfig);

    std::error_code ec;
    // A first install's folder survives a power loss too.
    engine::CreateFoldersDurably(dataFolder, ec);
    if (ec)
        throw ConfigError(dataFolder.string() + ": cannot create the data folder (" + ec.message() +
                          ")");
    // Taken before the outbox and the store open, so a run that is refused the folder opens
    // neither.
    folderGuard = platform.guardFolder(dataFolder);
    engine::Application::SetPersistentDataPath(dataFolder);
    // Every event the simulated attribution and analytics services receive lands here.
    services::ServiceOutbox::Open(dataFolder / "outbox");
    storeInstall.emplace(std::make_shared<engine::PrefsStore>(platform.openPrefs(dataFolder)));
    ConfigureSaveStore(productConfig);

    engineWorld = std::make_unique<engine::World>();
    // The context keeps references to this object's members, not copies.
    context = std::make_unique<SceneContext>(
        SceneContext{productConfig, sceneSettings, sceneConfig, *simulatedDevice, economyTuning});
    RegisterScenes(*engineWorld, *context);
}

GameApp::~GameApp() {
    Shutdown();
}

void GameApp::Start() {
    engineWorld->scenes().LoadScene(LOADING_SCENE);
}

void GameApp::Step(double realSeconds) {
    engineWorld->Step(realSeconds);
}

int GameApp::ExitStatus(int frontEndStatus) {
    // Only a 0 is replaced: a front end's 2 stays 2 even when the storage is lost.
    if (frontEndStatus == 0 && engine::PlatformPrefs::Store().Backend().StorageLost())
        return EXIT_SAVES_LOST;
    return frontEndStatus;
}

void GameApp::Shutdown() {
    if (shutDown)
        return;
    // Set before quitting, so a repeated call, such as the destructor's after an explicit
    // Shutdown, does nothing.
    shutDown = true;
    // Quit comes before the flush, so that saves made while quitting are flushed too.
    engineWorld->Quit();
    engine::PlatformPrefs::MakeDurable();
}

}  // namespace app
