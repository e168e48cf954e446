#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ShippedOptions.h"
#include "app/GameApp.h"
#include "app/Platform.h"

namespace testrun {

// A game in this process, in memory, over `dataDir`, on the shipped product file.
inline app::AppOptions InMemoryGame(const std::filesystem::path& dataDir) {
    return ShippedOptions(dataDir);
}

// The game must refuse `options` with a ConfigError that names `file` and, in quotes,
// `field`; `content` is what the file held, for the failure message.
inline void ExpectRefusedNaming(const app::AppOptions& options, const std::filesystem::path& file,
                                const std::string& field, const std::string& content) {
    try {
        app::GameApp game(options, app::MemoryPlatform());
        ADD_FAILURE() << "accepted " << content;
    } catch (const app::ConfigError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find("\"" + field + "\""), std::string::npos) << message;
    }
}

}  // namespace testrun
