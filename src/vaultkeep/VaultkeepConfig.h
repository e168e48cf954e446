#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/ConfigError.h"

namespace vaultkeep {

// The product's settings for the store: the two scramble keys of its stored image. They
// come from the "vaultkeep" section of config/product.json and are never built in.
struct VaultkeepConfig {
    int32_t key1 = 0;
    int32_t key2 = 0;

    // Reads {"vaultkeep":{"key1":K1,"key2":K2}, ...}. Throws ConfigError naming the file and
    // the field that is missing, malformed or unknown (the rest of the file is the game's).
    static VaultkeepConfig FromProductFile(const std::filesystem::path& file);
    // The same for a text already read; `source` names it in errors.
    static VaultkeepConfig FromProductText(const std::string& text, const std::string& source);
};

}  // namespace vaultkeep
