/*
 * Supplies the folder guard and the in-memory preference store that a Platform can be put together
 * from. MemoryPlatform sets the guard and hands its platform to WithPrefsInMemory, which replaces
 * openPrefs and leaves guardFolder as it came.
 */
#include "app/Platform.h"

#include "engine/ConfigError.h"
#include "engine/DataFolderLock.h"

namespace app {

namespace {

class HeldLock : public DataFolderGuard {
  public:
    explicit HeldLock(engine::DataFolderLock lock) : lock(std::move(lock)) {}

  private:
    engine::DataFolderLock lock;
};

}  // namespace

std::unique_ptr<DataFolderGuard> LockDataFolder(const std::filesystem::path& folder) {
    try {
        return std::make_unique<HeldLock>(
            engine::DataFolderLock::Acquire(folder, engine::DataFolderLock::Mode::Exclusive,
                                            engine::DataFolderLock::SHORT_PATIENCE));
    } catch (const engine::DataFolderLockError& e) {
        // Rethrown with the same text as the error type that guardFolder promises, so callers need
        // not know of the lock's own error.
        throw engine::ConfigError(e.what());
    }
}

Platform MemoryPlatform() {
    Platform platform;
    platform.guardFolder = LockDataFolder;
    return WithPrefsInMemory(std::move(platform));
}

Platform WithPrefsInMemory(Platform platform) {
    platform.openPrefs = [](const std::filesystem::path&) {
        return std::make_unique<engine::MemoryPrefsBackend>();
    };
    return platform;
}

}  // namespace app
