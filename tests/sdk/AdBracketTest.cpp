/*
 * Checks how an ad bracket is chosen at each scene load and how its parameters come into force,
 * along with the ads switch and the single ads manager. A bracket applies when the player's level
 * has reached its level and fewer rewarded ads were watched than it requires. The current bracket
 * is kept while it still applies; otherwise the list is searched in order, with the default as the
 * fallback. Tests build the managers, subscribe, change the watched count or stored level and then
 * load a scene.
 */
#include "sdk/AdsTestSupport.h"

using adstest::Bracket;
using adstest::Parameter;
using BrevaltSDK::Ads::AdBracket;
using BrevaltSDK::Ads::AdsManager;
using vaultkeep::Vaultkeep;

namespace {

class AdBracketTest : public adstest::AdsTest {
  protected:
    // Every bracket the manager announces, in order.
    void Listen(const adstest::AdStack& s) {
        // Subscribed after Build, so the list holds nothing the managers may have announced while
        // starting.
        s.brackets->OnAdBracketChanged.AddListener(
            [this](std::shared_ptr<AdBracket> b) { announced.push_back(b); });
    }
    // Adds to the running total, which is what brackets are compared with; it does not set it.
    void WatchRewarded(const adstest::AdStack& s, int count) {
        for (int i = 0; i < count; ++i)
            s.ltv->IncrementRewardedAdViewed();
    }
    // A scene load, as the game makes one, and the bracket it leaves in force.
    std::shared_ptr<AdBracket> NextSceneLoad(const adstest::AdStack& s) {
        // Switches between scenes 0 and 1, so every call is a real change of scene and causes one
        // evaluation.
        run.SwitchToScene(run.world.scenes().GetActiveScene().buildIndex == 0 ? 1 : 0);
        return s.brackets->CurrentAdBracket();
    }

    std::vector<std::shared_ptr<AdBracket>> announced;
};

TEST_F(AdBracketTest, TheFirstSceneLoadSelectsABracketAndPutsItsParametersInForce) {
    // Kept by the test to compare the pointer itself later, and to change the record while it is
    // in force.
    auto standard = Parameter(70);
    auto s = Build([&](adstest::AdStack& s) {
        s.brackets->adBrackets = {Bracket(1, 5, standard)};
        s.brackets->defaultAdBracket = Bracket(0, 0, Parameter(120));
    });
    Listen(s);
    // From its start the default bracket's parameters are in force; the scene already
    // loaded is not evaluated.
    EXPECT_EQ(s.ads->GetAdParameter(), s.brackets->defaultAdBracket->adParameter);
    // The default supplies parameters before any bracket has been selected, so there is no current
    // bracket yet.
    EXPECT_EQ(s.brackets->CurrentAdBracket(), nullptr);

    EXPECT_EQ(NextSceneLoad(s), s.brackets->adBrackets[0]);
    EXPECT_EQ(s.ads->GetAdParameter(), standard) << "the very record, not a copy";
    EXPECT_EQ(announced.size(), 1u);
    // The level is checked before the rewarded ads. The lines are compared in full, so an extra
    // evaluation would fail the test as well.
    EXPECT_EQ(LinesOf("AdBracketManager"),
              (std::vector<std::string>{
                  "IsAdBracketValid: Checking level for bracket 1: 1 - True",
                  "IsAdBracketValid: Watching rewarded ads: 0 - Required: 5",
                  "GetValidAdBracket: Bracket found for level 1: 1",
                  "UpdateAdBracket: Current bracket updated to: 1 for level 1",
              }));
    // The manager holds the same shared record, so a later edit takes effect without selecting the
    // bracket again.
    standard->INTERSTITIAL_INTERVAL = 45;
    EXPECT_EQ(s.ads->GetAdParameter()->INTERSTITIAL_INTERVAL, 45);
}

TEST_F(AdBracketTest, BracketsStopApplyingOnceTheirRewardedAdsAreWatched) {
    auto s = Build([](adstest::AdStack& s) {
        s.brackets->adBrackets = {Bracket(1, 5), Bracket(1, 10)};
        s.brackets->defaultAdBracket = Bracket(0, 0);
    });
    Listen(s);
    struct Step {
        int watchedInTotal;
        std::shared_ptr<AdBracket> expected;
        bool announcedAgain;
    };
    // The default requires 0 ads, and even 0 watched is not fewer than 0, so it never counts as
    // valid. Every load therefore searches again and announces it again, as the last two steps
    // show.
    const Step steps[] = {
        {3, s.brackets->adBrackets[0], true},
        {4, s.brackets->adBrackets[0], false},  // still valid: kept, nothing announced
        {5, s.brackets->adBrackets[1], true},   // strictly fewer than required
        {7, s.brackets->adBrackets[1], false},
        {12, s.brackets->defaultAdBracket, true},
        {12, s.brackets->defaultAdBracket, true},  // an invalid default is selected anew
    };
    int watched = 0;
    for (const auto& step : steps) {
        // Steps give totals, so only the difference is added: going from 3 to 4 watches one more.
        WatchRewarded(s, step.watchedInTotal - watched);
        watched = step.watchedInTotal;
        const size_t before = announced.size();
        EXPECT_EQ(NextSceneLoad(s), step.expected) << step.watchedInTotal << " watched";
        EXPECT_EQ(announced.size() - before, step.announcedAgain ? 1u : 0u)
            << step.watchedInTotal << " watched";
    }
    EXPECT_TRUE(run.log.Contains(
        "[BrevaltSDK:AdBracketManager] UpdateAdBracket: Bracket level 1 is still valid, no need "
        "to update the bracket"));
    EXPECT_TRUE(run.log.Contains(engine::LogLevel::Warning,
                                 "[BrevaltSDK:AdBracketManager] GetValidAdBracket: Bracket found "
                                 "for level 1: 1"));
}

TEST_F(AdBracketTest, TheLevelComesFromFakeLevelAndDefaultsToOne) {
    auto s = Build([](adstest::AdStack& s) {
        s.brackets->adBrackets = {Bracket(3, 100)};
        s.brackets->defaultAdBracket = Bracket(0, 100);
    });
    Listen(s);
    // With no stored level the player is at 1, below the listed bracket's 3, so the default is
    // used.
    EXPECT_EQ(NextSceneLoad(s), s.brackets->defaultAdBracket);
    EXPECT_TRUE(run.log.Contains(
        "[BrevaltSDK:AdBracketManager] IsAdBracketValid: Level 1 is not in bracket 3"));

    // A valid default is kept by its own fields, although a listed bracket now applies.
    Vaultkeep::SetInt("FakeLevel", 4);
    // Level 4 would satisfy the listed bracket, but the default still applies with 0 of 100 ads
    // watched, and the list is not searched while the current bracket holds.
    EXPECT_EQ(NextSceneLoad(s), s.brackets->defaultAdBracket);
    // The one announcement is from the first load; keeping a bracket is silent.
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_TRUE(run.log.Contains(
        "[BrevaltSDK:AdBracketManager] UpdateAdBracket: Bracket level 4 is still valid, no need "
        "to update the bracket"));
}

TEST_F(AdBracketTest, ToggleAdsSetsTheSwitchAndAnnouncesTheNewState) {
    auto s = Build();
    std::vector<bool> heard;
    s.ads->ToggleAds(false);  // no subscriber yet: only the flag changes
    // The flag is the opposite of the argument: turning ads off sets it to true, while subscribers
    // hear the argument itself.
    EXPECT_TRUE(s.ads->ADS_DISABLED);
    s.ads->OnAdsToggled.AddListener([&](bool enabled) { heard.push_back(enabled); });
    s.ads->ToggleAds(true);
    EXPECT_FALSE(s.ads->ADS_DISABLED);
    s.ads->ToggleAds(false);
    EXPECT_TRUE(s.ads->ADS_DISABLED);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(AdBracketTest, ASecondAdsManagerDestroysItsOwnObject) {
    auto s = Build();
    // Loading another scene first shows that the original manager outlives its scene and is still
    // there to win over the second.
    run.SwitchToScene(1);
    engine::GameObject* second = nullptr;
    {
        engine::World::BuildScope scope(run.world);
        second = run.world.CreateObject("AdsManager");
        second->AddComponent<AdsManager>();
    }
    // The duplicate's object is removed with this frame, so the checks come after it.
    Frames(1);
    EXPECT_EQ(AdsManager::Instance, s.ads);
    EXPECT_FALSE(s.ads->gameObject()->IsDestroyed()) << "it survived the scene load";
    EXPECT_EQ(run.world.FindFirstObjectByType<AdsManager>(true), s.ads);
    const auto objects = run.world.Objects();
    // Only the pointer's value is compared. The object is gone by now and must not be accessed
    // through it.
    EXPECT_EQ(std::count(objects.begin(), objects.end(), second), 0) << "destroyed";
}

}  // namespace
