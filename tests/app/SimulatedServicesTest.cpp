// A run's simulated services are the ones every part of the game reaches, and they leave
// with the run: nothing one run did to them is seen by the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ShippedOptions.h"
#include "app/GameApp.h"
#include "app/ProgramRun.h"
#include "app/headless/HeadlessRunner.h"
#include "engine/Log.h"
#include "services/analytics/SimulatedAnalyticsService.h"
#include "services/mediation/SimulatedMediationAds.h"
#include "services/social/SimulatedSocialService.h"

namespace {

namespace fs = std::filesystem;

TEST(SimulatedServicesTest, TheRunsServicesAreBehindEveryDoorAndLeaveWithTheRun) {
    const auto dir = testrun::FreshFolder("services");
    engine::LogCapture quiet;
    {
        app::GameApp game(testrun::ShippedOptions(dir / "data"), app::MemoryPlatform());
        const app::SimulatedServices& simulated = game.simulated();
        EXPECT_EQ(&services::SimulatedDevice::Current(), &simulated.device);
        EXPECT_EQ(&services::SocialService::Current(), &simulated.social);
        EXPECT_EQ(&services::AnalyticsService::Current(), &simulated.analytics);
        EXPECT_EQ(&services::MediationAds::Current(), &simulated.ads);

        std::ostringstream out;
        app::HeadlessRunner runner(game, out);
        std::istringstream script("wait 5\n");
        ASSERT_EQ(runner.Run(script), 0);
        ASSERT_TRUE(simulated.social.IsInitialized()) << "the game started the social service";
    }
    EXPECT_FALSE(services::SocialService::Current().IsInitialized());
    fs::remove_all(dir);
}

}  // namespace
