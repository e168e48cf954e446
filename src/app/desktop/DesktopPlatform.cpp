/*
 * Opens preferences from `prefs.sqlite3` inside the data folder and guards that same folder with
 * LockDataFolder.
 */
#include "app/desktop/DesktopPlatform.h"

#include "engine/SqlitePrefsBackend.h"

namespace app {

Platform DesktopPlatform() {
    Platform platform;
    platform.openPrefs = [](const std::filesystem::path& folder) {
        return std::make_unique<engine::SqlitePrefsBackend>(folder / "prefs.sqlite3");
    };
    platform.guardFolder = LockDataFolder;
    return platform;
}

}  // namespace app
