#pragma once

#include <filesystem>

#include "app/config/ConfigFile.h"
#include "game/EconomyTuning.h"

namespace app {

// Reads the economy file (config/economy.json) into the game's tuning record. Every field
// is optional and takes the shipped value when absent; a field of the wrong type, out of
// range, unknown or given twice fails with a ConfigError naming the file and the field.
// config/README.md lists the fields.
class EconomyTuningConfig {
  public:
    // Loads and checks the file at `file`.
    static game::EconomyTuning Load(const std::filesystem::path& file);
    static game::EconomyTuning Read(const ConfigFile& file);
};

}  // namespace app
