#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/sim/Simulator.h"

namespace {

app::SimOptions ShortRun(app::BotKind bot, double minutes) {
    app::SimOptions options;
    options.minutes = minutes;
    options.bot = bot;
    options.fps = 30;
    options.app.productFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/product.json";
    options.app.sceneFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/scene.json";
    options.app.deviceFile = std::string(MINTPRESS_SOURCE_DIR) + "/config/device/default.json";
    return options;
}

}  // namespace

TEST(SimulatorTest, GreedyBotBuysAndTheTimelineHasAMinuteEach) {
    app::Simulator sim(ShortRun(app::BotKind::Greedy, 4));
    const auto summary = sim.Run(nullptr);
    EXPECT_NEAR(summary.simulatedSeconds, 240, 0.1);
    EXPECT_GT(summary.purchases, 5);
    EXPECT_GT(summary.printers, 1);
    EXPECT_GE(summary.level, 4);  // levels 1 to 3 last a minute each
    ASSERT_EQ(sim.timeline().size(), 4u);
    for (size_t i = 0; i < sim.timeline().size(); ++i) {
        EXPECT_NEAR(sim.timeline()[i].minute, i + 1.0, 1e-6);
        EXPECT_GT(sim.timeline()[i].earnedPerMinute, 0);
    }
    EXPECT_EQ(summary.errorLines, 0);
}

TEST(SimulatorTest, IdleBotNeverBuysYetItsPrinterEarns) {
    app::Simulator sim(ShortRun(app::BotKind::Idle, 2));
    const auto summary = sim.Run(nullptr);
    EXPECT_EQ(summary.purchases, 0);
    EXPECT_EQ(summary.printers, 1);
    EXPECT_EQ(summary.denominations, std::vector<int>{1});
    ASSERT_EQ(sim.timeline().size(), 2u);
    EXPECT_GT(sim.timeline()[1].money, sim.timeline()[0].money);
}

TEST(SimulatorTest, TimelineFilesAreWritten) {
    app::Simulator sim(ShortRun(app::BotKind::Tapper, 2));
    const auto summary = sim.Run(nullptr);
    EXPECT_GT(summary.taps, 100);
    const auto dir = std::filesystem::temp_directory_path() / "mintpress-sim-files";
    std::filesystem::create_directories(dir);
    app::WriteTimelineCsv(sim.timeline(), dir / "t.csv");
    app::WriteTimelineSvg(sim.timeline(), dir / "t.svg", "tapper <2 min>");
    std::ifstream csv(dir / "t.csv");
    std::string header, first;
    std::getline(csv, header);
    std::getline(csv, first);
    EXPECT_EQ(header,
              "minute,money,earned_per_minute,income_factor,printers,level,ads_watched,revenue,"
              "earned_total,rewarded_ads,interstitial_ads,rewarded_per_hour,interstitial_per_hour");
    EXPECT_EQ(first.rfind("1,", 0), 0u) << first;
    std::stringstream svg;
    svg << std::ifstream(dir / "t.svg").rdbuf();
    EXPECT_NE(svg.str().find("<svg"), std::string::npos);
    EXPECT_NE(svg.str().find("tapper &lt;2 min&gt;"), std::string::npos);
    EXPECT_EQ(svg.str().find("tapper <2"), std::string::npos);
    std::filesystem::remove_all(dir);
}
