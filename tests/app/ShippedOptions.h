#pragma once

#include <filesystem>

#include "app/GameApp.h"

namespace testrun {

// A game in this process over `dataDir`, on the shipped product file and device profile.
inline app::AppOptions ShippedOptions(const std::filesystem::path& dataDir) {
    app::AppOptions options;
    options.dataDir = dataDir;
    options.productFile = std::filesystem::path(MINTPRESS_SOURCE_DIR) / "config/product.json";
    options.deviceFile = std::filesystem::path(MINTPRESS_SOURCE_DIR) / "config/device/default.json";
    return options;
}

}  // namespace testrun
