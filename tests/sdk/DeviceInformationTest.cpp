/*
 * Checks what the advertising id lookup and the installed app listing make of a simulated device.
 * Each test installs its device profile first, because the answers come from the device in place
 * at the time of the call, and then compares the returned value or the captured log lines.
 */
#include "SdkStartupFixture.h"
#include "sdk/Utils.h"
#include "sdk/tracking/AppListFetcher.h"

using namespace Brevalt::SDK;
using engine::LogLevel;

namespace {

class DeviceInformationTest : public SdkStartupTest {};

TEST_F(DeviceInformationTest, TheAdvertisingIdIsWhatThePlatformAnswers) {
    struct Case {
        std::optional<std::string> profileId;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"38400000-8cf0-11bd-b23e-10b96e40000d", "38400000-8cf0-11bd-b23e-10b96e40000d"},
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
        {"", ""},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        services::DeviceProfile profile;
        profile.advertisingId = c.profileId;
        UseDevice(profile);
        // Contains searches everything captured so far, so each case has to begin with an empty
        // log.
        log.Clear();
        EXPECT_EQ(Utils::GetAdvertisingID(), c.expected);
        // The error is expected exactly when the profile has no id; an id that is present comes
        // back unchanged and without the error.
        EXPECT_EQ(log.Contains(LogLevel::Error,
                               "[BrevaltSDK:Utils] GetAndroidAdID: Failed to retrieve Android "
                               "advertising ID: Play services missing"),
                  !c.profileId.has_value());
    }
}

TEST_F(DeviceInformationTest, InstalledAppsAreListedInPlatformOrderAtStart) {
    services::DeviceProfile profile;
    // Not in alphabetical order, so a listing that sorted the names would fail the comparison.
    profile.installedPackages = {"com.b", "com.a"};
    UseDevice(profile);
    Add<AppListFetcher>();
    Frames(1);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"[AppListFetcher] Getting installed apps...",
                                                     "[AppListFetcher] Installed Package: com.b",
                                                     "[AppListFetcher] Installed Package: com.a"}));
    // Taking the first call relies on the fetcher having made its query within the single frame
    // above.
    EXPECT_EQ(calls.Calls("android", "getInstalledPackages")[0].args["flags"], 0);
}

TEST_F(DeviceInformationTest, AnEmptyPackageListWritesOnlyTheFirstLine) {
    services::DeviceProfile profile;
    profile.installedPackages.clear();
    UseDevice(profile);
    Add<AppListFetcher>();
    Frames(1);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"[AppListFetcher] Getting installed apps..."});
}

}  // namespace
