#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/PrefsBackend.h"

namespace app {

// Keeps other games and writing tools off a data folder for as long as it lives.
class DataFolderGuard {
  public:
    virtual ~DataFolderGuard() = default;
};

// What a front end's platform gives a run for its data folder: the preference store's
// backend and the guard held over the folder for the whole run.
struct Platform {
    // Opens the store in the folder; throws engine::PrefsStoreError when it cannot.
    std::function<std::unique_ptr<engine::PrefsBackend>(const std::filesystem::path& folder)>
        openPrefs;
    // Takes the folder; throws ConfigError naming it when another holds it.
    std::function<std::unique_ptr<DataFolderGuard>(const std::filesystem::path& folder)>
        guardFolder;
};

// The folder held by the system's file lock, as a desktop game holds it; a writing tool
// holding it at that moment is waited out for a second.
std::unique_ptr<DataFolderGuard> LockDataFolder(const std::filesystem::path& folder);

// Preferences in memory and the folder under the file lock: tests and tools whose saves
// need not outlive the run.
Platform MemoryPlatform();

// The same platform with the preferences kept in memory: runs whose saves need not
// outlive them.
Platform WithPrefsInMemory(Platform platform);

}  // namespace app
