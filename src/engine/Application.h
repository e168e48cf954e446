#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer };

const char* RuntimePlatformName(RuntimePlatform platform);
std::optional<RuntimePlatform> ParseRuntimePlatform(const std::string& name);

// Process-wide facts of the running application: the platform the device profile
// simulates and the persistent data folder.
class Application {
  public:
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);

    // The persistent data folder, without a trailing slash.
    static std::string persistentDataPath();
    static void SetPersistentDataPath(const std::filesystem::path& path);

    // The default data folder: $XDG_DATA_HOME/mintpress, else ~/.local/share/mintpress.
    static std::filesystem::path DefaultDataFolder();
};

}  // namespace engine
