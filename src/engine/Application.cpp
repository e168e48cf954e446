/*
 * Keeps the simulated platform and the data folder in function-local statics, which are built on
 * first use and so are ready whenever another static's initialiser asks for them. The folder stays
 * empty until it is set or first read; the first read works out the default from the environment
 * and keeps it.
 */
#include "engine/Application.h"

#include <cstdlib>

namespace engine {

namespace {
RuntimePlatform& CurrentPlatform() {
    static RuntimePlatform platform = RuntimePlatform::Android;
    return platform;
}
std::filesystem::path& DataPath() {
    static std::filesystem::path path;
    return path;
}
}  // namespace

const char* RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::Android:
            return "android";
        case RuntimePlatform::IPhonePlayer:
            return "ios";
        case RuntimePlatform::LinuxPlayer:
            return "linux";
    }
    return "android";
}

// Matches against the names RuntimePlatformName returns, so the two stay inverse. Case counts:
// "Android" gives nullopt. A new platform must join this list as well as that switch.
std::optional<RuntimePlatform> ParseRuntimePlatform(const std::string& name) {
    for (auto p :
         {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::LinuxPlayer})
        if (name == RuntimePlatformName(p))
            return p;
    return std::nullopt;
}

RuntimePlatform Application::platform() {
    return CurrentPlatform();
}
void Application::SetPlatform(RuntimePlatform platform) {
    CurrentPlatform() = platform;
}

std::string Application::persistentDataPath() {
    if (DataPath().empty())
        DataPath() = DefaultDataFolder();
    std::string path = DataPath().string();
    // The size check keeps the root: "/data//" becomes "/data", but "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void Application::SetPersistentDataPath(const std::filesystem::path& path) {
    DataPath() = path;
}

std::filesystem::path Application::DefaultDataFolder() {
    // An empty variable counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "mintpress";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/mintpress";
}

}  // namespace engine
