/*
 * Runs the connection manager on simulated time against a device whose network can be switched off
 * and on. The manager checks at a fixed interval, shows a panel while offline and closes the app
 * when the grace period runs out before the connection is back. Create builds a manager with its
 * settings and panel and records the status changes; a test then switches the network and moves
 * time. A switch is noticed only at the next check, so the expected times count from the checks.
 */
#include "SdkStartupFixture.h"
#include "engine/GameObject.h"
#include "sdk/internet/InternetManager.h"

using Brevalt::SDK::InternetManager;
using engine::LogLevel;

namespace {

const std::string NO_CHANGE_ONLINE =
    "No change in connection status: Internet connection is available.";
const std::string WENT_OFFLINE = "Updated connection status: Internet connection is not available.";
const std::string BACK_ONLINE = "Updated connection status: Internet connection is available.";
const std::string CLOSING = "InternetManager: Grace period expired, closing app.";

class InternetManagerTest : public SdkStartupTest {
  protected:
    // The tests name only the fields they change, and designated initializers must follow the
    // order of declaration here.
    struct Settings {
        float checkInterval = 60;
        bool useGracePeriod = true;
        float gracePeriod = 10;
        bool checkerEnabled = false;
        bool panel = true;
    };
    InternetManager* Create(Settings s) {
        // Settings, panel and listener are all in place before a frame runs, so the manager's
        // start already works with them.
        engine::World::BuildScope scope(world);
        auto* object = world.CreateObject("InternetManager");
        auto* manager = object->AddComponent<InternetManager>();
        manager->checkInterval = s.checkInterval;
        manager->useGracePeriod = s.useGracePeriod;
        manager->gracePeriod = s.gracePeriod;
        manager->isInternetCheckerEnabled = s.checkerEnabled;
        if (s.panel) {
            manager->uiPanel = world.CreateObject("Panel", object->transform());
            // Starts at zero scale as well as inactive, so showing the panel takes both activating
            // it and growing it to 1.
            manager->uiPanel->transform()->localScale = {0, 0, 0};
            manager->uiPanel->SetActive(false);
        }
        // The start itself can report a change, so the listener has to be attached before the
        // first frame.
        manager->OnConnectionStatusChanged.AddListener([this](bool v) { changes.push_back(v); });
        return manager;
    }
    // Needs a manager created with a panel, as it reads uiPanel without a check.
    bool PanelShown(InternetManager* m) { return m->uiPanel->activeSelf(); }

    std::vector<bool> changes;
};

TEST_F(InternetManagerTest, OnlineThroughoutOneQuietLinePerCheck) {
    auto* manager = Create({});
    // Checks fall at 60, 120 and 180 s; the 5 s on top keep the end of the run well away from a
    // check.
    RunSeconds(185);
    // The start's own status line, then one per 60 s.
    EXPECT_EQ(log.Count(NO_CHANGE_ONLINE), 4);
    EXPECT_FALSE(PanelShown(manager));
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(world.quitRequested());
}

TEST_F(InternetManagerTest, GoingOfflineShowsThePanelAndClosesTheAppTenSecondsLater) {
    auto* manager = Create({});
    RunSeconds(30);
    // The network goes at 30 s but is noticed at the 60 s check: the panel is still hidden at 59 s
    // and shown at 61 s.
    device->SetNetworkReachable(false);
    RunSeconds(29);
    EXPECT_FALSE(PanelShown(manager)) << "nothing until the next check";
    RunSeconds(2);
    EXPECT_TRUE(PanelShown(manager));
    RunSeconds(0.6);
    EXPECT_FLOAT_EQ(manager->uiPanel->transform()->localScale.x, 1.0f) << "grown to full size";
    EXPECT_EQ(changes, std::vector<bool>{false});
    EXPECT_TRUE(log.Contains(LogLevel::Info, WENT_OFFLINE));
    EXPECT_FALSE(world.quitRequested());

    // Brings the time to about 69.6 s, just before the grace period ends.
    RunSeconds(8);
    EXPECT_FALSE(world.quitRequested());
    // The front ends stop stepping once the app asked to close.
    while (!world.quitRequested() && world.time().time < 80)
        Frames(1);
    // The grace period counts from the check, 60 + 10 = 70 s, not from the loss of the network at
    // 30 s. The 80 s limit in the loop makes a manager that never closes fail here instead of
    // looping forever.
    EXPECT_NEAR(world.time().time, 70, 0.1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, CLOSING));
    EXPECT_EQ(calls.Calls("android", "finishAndRemoveTask").size(), 1u);
    EXPECT_TRUE(world.quitRequested());
    EXPECT_EQ(world.exitCode(), 0);
}

TEST_F(InternetManagerTest, ComingBackBeforeTheGracePeriodEndsCancelsTheClosing) {
    // With a check every 4 s, the loss at 1 s is seen at 4 s and the return at 5 s is seen at 8 s,
    // well before the grace period would end at 14 s. The later run to 30 s shows that the closing
    // was really cancelled.
    auto* manager = Create({.checkInterval = 4, .gracePeriod = 10});
    RunSeconds(1);
    device->SetNetworkReachable(false);
    RunSeconds(4);
    EXPECT_TRUE(PanelShown(manager));
    EXPECT_TRUE(manager->gracePeriodActive());
    device->SetNetworkReachable(true);
    RunSeconds(4);
    EXPECT_FALSE(manager->gracePeriodActive());
    RunSeconds(1);
    EXPECT_FALSE(PanelShown(manager)) << "hidden once the shrink ends";
    RunSeconds(20);
    EXPECT_FALSE(world.quitRequested());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(InternetManagerTest, WithoutAGracePeriodAnOfflineDeviceIsNeverClosed) {
    auto* manager = Create({.useGracePeriod = false});
    device->SetNetworkReachable(false);
    RunSeconds(600);
    EXPECT_TRUE(PanelShown(manager));
    EXPECT_FALSE(world.quitRequested());
    device->SetNetworkReachable(true);
    // One second more than the interval, which takes in the next check and the shrinking of the
    // panel.
    RunSeconds(61);
    EXPECT_FALSE(PanelShown(manager));
    // Many checks ran during the 600 s offline, but only a change of status is reported.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(log.Contains(BACK_ONLINE));
}

TEST_F(InternetManagerTest, StartingOfflineReportsAtOnce) {
    // With the checker the start itself checks: panel and grace period at once.
    UseDevice([] {
        services::DeviceProfile p;
        p.network = false;
        return p;
    }());
    auto* enabled = Create({.checkerEnabled = true});
    Frames(1);
    EXPECT_EQ(changes, std::vector<bool>{false});
    EXPECT_TRUE(PanelShown(enabled));
    // The grace period begins in the first frame here, so it has just run out by now.
    RunSeconds(10.1);
    EXPECT_TRUE(world.quitRequested());
}

TEST_F(InternetManagerTest, StartingOfflineWithoutTheCheckerWaitsForTheFirstCheck) {
    UseDevice([] {
        services::DeviceProfile p;
        p.network = false;
        return p;
    }());
    auto* manager = Create({});
    Frames(1);
    EXPECT_EQ(changes, std::vector<bool>{false}) << "the start's status line already differs";
    EXPECT_FALSE(PanelShown(manager));
    RunSeconds(59);
    EXPECT_FALSE(PanelShown(manager));
    // Moves the time just past 60 s, where the first check shows the panel.
    RunSeconds(1.1);
    EXPECT_TRUE(PanelShown(manager));
    EXPECT_EQ(changes, std::vector<bool>{false}) << "no change since the start";
}

TEST_F(InternetManagerTest, WithoutAPanelTheStartIsSkippedAndTheFirstFrameChecks) {
    Create({.panel = false});
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "InternetManager: UI Panel is not assigned."));
    EXPECT_EQ(log.Count(NO_CHANGE_ONLINE), 1) << "the first frame's check";
    RunSeconds(61);
    // The skipped start writes no status line of its own, so the second line is the check one
    // interval later.
    EXPECT_EQ(log.Count(NO_CHANGE_ONLINE), 2);
}

TEST_F(InternetManagerTest, ASecondManagerDestroysItselfAndTheFirstKeepsChecking) {
    auto* first = Create({});
    Frames(1);
    auto* second = Create({});
    // The duplicate is already destroyed when Create returns, without a frame having run.
    EXPECT_TRUE(second->gameObject()->IsDestroyed());
    Frames(1);
    EXPECT_EQ(InternetManager::Instance, first);
    RunSeconds(60);
    // One line from the first manager's start and one from its 60 s check; a duplicate still at
    // work would add more.
    EXPECT_EQ(log.Count(NO_CHANGE_ONLINE), 2);
    engine::GameObject::Destroy(first->gameObject());
    Frames(1);
    EXPECT_EQ(InternetManager::Instance, nullptr);
}

TEST_F(InternetManagerTest, APanelShownAgainWhileShrinkingStaysShown) {
    // The long interval keeps the regular checks out of the way, so only the direct calls below
    // decide when the status is looked at.
    auto* manager = Create({.checkInterval = 1000, .useGracePeriod = false});
    Frames(2);
    device->SetNetworkReachable(false);
    manager->CheckInternetConnection();
    RunSeconds(1);
    device->SetNetworkReachable(true);
    manager->CheckInternetConnection();
    // Stops while the panel is still shrinking. Showing it again now has to cancel the hiding that
    // waits at the end of the shrink, or the panel would vanish although the device is offline.
    Frames(6);
    device->SetNetworkReachable(false);
    manager->CheckInternetConnection();
    RunSeconds(1);
    EXPECT_TRUE(PanelShown(manager));
    EXPECT_FLOAT_EQ(manager->uiPanel->transform()->localScale.x, 1.0f);
}

}  // namespace
