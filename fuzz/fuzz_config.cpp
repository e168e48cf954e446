// The configuration loaders and the checks the app runs on them before anything starts.
//
// Input: a JSON text, read in turn as the account configuration (config/product.json), as
// the scene content (config/scene.json) and as a device profile, each beside the shipped
// other files.
// Checks: every loader and check either accepts or throws ConfigError (the one error the
// program turns into a clear message and a non-zero exit), never anything else, never a
// crash; the game and the vaultkeep tool agree on the save store's keys.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "FuzzSupport.h"
#include "app/config/ConfigFile.h"
#include "app/scenes/Scenes.h"
#include "services/DeviceProfile.h"
#include "vaultkeep/VaultkeepConfig.h"

namespace {

const app::ConfigFile& Shipped(const char* relative) {
    static std::map<std::string, app::ConfigFile> files;
    auto it = files.find(relative);
    if (it == files.end())
        it = files
                 .emplace(relative,
                          app::ConfigFile::Load(std::string(MINTPRESS_SOURCE_DIR "/") + relative))
                 .first;
    return it->second;
}

template <typename Check>
bool Accepts(Check&& check) {
    try {
        check();
        return true;
    } catch (const app::ConfigError&) {
        return false;
    }
}

std::optional<vaultkeep::VaultkeepConfig> StoreKeysAsTheToolReads(const std::string& text) {
    try {
        return vaultkeep::VaultkeepConfig::FromProductText(text, "fuzz.json");
    } catch (const engine::ConfigError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemoryFile file;
    const std::string text(fuzz::AsText(data, size));
    file.Write(text);
    const app::ConfigFile& product = Shipped("config/product.json");
    const app::ConfigFile& scene = Shipped("config/scene.json");

    std::optional<app::ConfigFile> loaded;
    Accepts([&] { loaded = app::ConfigFile::Load(file.Path()); });
    if (loaded) {
        Accepts([&] { app::CheckConfiguration(*loaded, scene); });
        Accepts([&] { app::CheckConfiguration(product, *loaded); });
    }

    std::optional<vaultkeep::VaultkeepConfig> gameKeys;
    if (loaded)
        Accepts([&] { gameKeys = app::SaveStoreKeys(*loaded); });
    const auto toolKeys = StoreKeysAsTheToolReads(text);
    fuzz::Require(gameKeys.has_value() == toolKeys.has_value(),
                  gameKeys ? "the game takes store keys that the tool refuses"
                           : "the tool takes store keys that the game refuses");
    if (gameKeys)
        fuzz::Require(gameKeys->key1 == toolKeys->key1 && gameKeys->key2 == toolKeys->key2,
                      "the game and the tool read different store keys");

    Accepts([&] { services::DeviceProfile::Load(file.Path()); });
    return 0;
}
