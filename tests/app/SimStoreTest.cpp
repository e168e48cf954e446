#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/desktop/DesktopPlatform.h"
#include "app/sim/Simulator.h"
#include "engine/PlatformPrefs.h"

namespace {

struct Played {
    bool savesInMemory = false;
    std::string summary;  // without its first line, which tells the time the run took
    std::string csv;
    int saveRecords = 0;
};

// A short greedy run: long enough for purchases, levels and a rewarded ad.
Played Play(const std::filesystem::path& dataDir, const std::filesystem::path& csv) {
    app::SimOptions options;
    options.platform = app::DesktopPlatform();
    options.minutes = 4;
    options.fps = 30;
    options.app.dataDir = dataDir;
    options.app.productFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/product.json";
    options.app.sceneFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/scene.json";
    options.app.deviceFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/device/default.json";
    Played played;
    options.prepare = [&](app::GameApp&) {
        played.savesInMemory = dynamic_cast<engine::MemoryPrefsBackend*>(
                                   &engine::PlatformPrefs::Store().Backend()) != nullptr;
    };
    options.onMinute = [&](app::GameApp&, const app::TimelineRow&) {
        played.saveRecords = static_cast<int>(engine::PlatformPrefs::Store().Records().size());
    };
    app::Simulator sim(options);
    const std::string summary = app::FormatSummary(sim.Run(nullptr), options);
    played.summary = summary.substr(summary.find('\n') + 1);
    app::WriteTimelineCsv(sim.timeline(), csv);
    std::stringstream text;
    text << std::ifstream(csv).rdbuf();
    played.csv = text.str();
    return played;
}

}  // namespace

// A run without a data folder keeps its saves in memory, yet plays exactly as one that
// saves to disk: every save still runs, it just has nothing to make durable.
TEST(SimStoreTest, WithoutADataFolderTheSavesStayInMemoryAndThePlayIsTheSame) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("mintpress-sim-store-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    const Played onDisk = Play(dir / "data", dir / "disk.csv");
    const Played inMemory = Play({}, dir / "memory.csv");

    EXPECT_FALSE(onDisk.savesInMemory);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "prefs.sqlite3"));
    EXPECT_TRUE(inMemory.savesInMemory);
    EXPECT_NE(inMemory.summary.find("purchases"), std::string::npos);
    EXPECT_EQ(inMemory.summary, onDisk.summary);
    EXPECT_EQ(inMemory.csv, onDisk.csv);
    // The save store's records (chunks, count, the SDK's own) are there in both.
    EXPECT_GE(inMemory.saveRecords, 3);
    EXPECT_EQ(inMemory.saveRecords, onDisk.saveRecords);
    std::filesystem::remove_all(dir);
}
