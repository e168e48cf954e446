/*
 * Covers the way into the game: the loading scene with its bar, the fake download counter and the
 * finger guide. The scene tests register three small scenes, load the first, call StartLevel() and
 * step frames until the stored or default scene is active. The other tests build a single object
 * inside a build scope and watch its text or its existence as frames pass.
 */
#include "EconomyFixture.h"

#include <cmath>

#include "game/FingerGuide.h"
#include "game/load_scene/FakeLoadingText.h"
#include "game/load_scene/LoadScene.h"

namespace game {
namespace {

using testing::EconomyTest;
using testing::FRAME;
using vaultkeep::Vaultkeep;

class LoadingTest : public EconomyTest {
  protected:
    LoadingTest() {
        // Registration order gives the build indices: this scene is 0, "RealLevel" 1 and "Other"
        // 2. The builder runs anew at each load and rebinds bar and loader, so both are null
        // before the first load, and barStart must be set ahead of it.
        world.scenes().AddScene("LoadingScene", [this](engine::World& w) {
            auto* object = w.CreateObject("LoadScene");
            bar = object->AddComponent<engine::Slider>();
            bar->SetValue(barStart);
            loader = object->AddComponent<LoadScene>();
            loader->bar = bar;
        });
        for (const char* name : {"RealLevel", "Other"})
            world.scenes().AddScene(name, [this, name](engine::World& w) {
                w.CreateObject(name);
                loaded.push_back(name);
            });
    }

    float barStart = 0.2f;
    engine::Slider* bar = nullptr;
    LoadScene* loader = nullptr;
    std::vector<std::string> loaded;
};

TEST_F(LoadingTest, StartLevelWaitsHalfASecondThenLoadsTheGameWhileTheBarGrows) {
    // Ten frames of loading keep the scene and its bar alive long enough to sample the growth.
    world.scenes().loadFrames = 10;
    world.scenes().LoadScene(0);
    Frames(1);
    loader->StartLevel();
    // This is 28 frames, just short of the wait, so neither the scene nor the bar may have changed
    // yet.
    Seconds(0.5 - 2 * FRAME);
    EXPECT_EQ(world.scenes().GetActiveScene().buildIndex, 0);
    EXPECT_FLOAT_EQ(bar->value(), 0.2f);
    Frames(2);  // the wait is over: the load starts, and with it the growth
    std::vector<float> shown;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        shown.push_back(bar->value());
    }
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(shown[i], shown[i - 1]);
        EXPECT_LE(shown[i], shown[i - 1] / 0.9f + 1e-6f);  // at most 1/0.9 a frame
    }
    // The bound is about 0.274, the start value after three full growth steps, so growth that is
    // merely tiny fails.
    EXPECT_GT(shown.back(), 0.2f / std::pow(0.9f, 3.0f));
    Frames(3);
    EXPECT_EQ(world.scenes().GetActiveScene().buildIndex, 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"RealLevel"}));
}

TEST_F(LoadingTest, TheSceneToOpenIsStoredUnderRealLevel) {
    const struct {
        int stored;
        int expected;
    } cases[] = {{2, 2}, {9, 1}, {-1, 1}};  // an index that is no scene opens the game
    for (const auto& c : cases) {
        Vaultkeep::SetInt("RealLevel", c.stored);
        world.scenes().LoadScene(0);
        Frames(1);
        loader->StartLevel();
        Seconds(1);
        EXPECT_EQ(world.scenes().GetActiveScene().buildIndex, c.expected) << c.stored;
    }
}

// The bar grows by a factor, and zero times any factor is still zero. The check falls a few frames
// into the ten-frame load, while growth would otherwise show.
TEST_F(LoadingTest, ABarThatStartsAtZeroStaysThere) {
    barStart = 0;
    world.scenes().loadFrames = 10;
    world.scenes().LoadScene(0);
    Frames(1);
    loader->StartLevel();
    Seconds(0.5 + 3 * FRAME);
    EXPECT_EQ(bar->value(), 0);
}

class LoadingTextTest : public EconomyTest {
  protected:
    // Total and duration are set before the build scope closes, so the counter never wakes with
    // defaults.
    FakeLoadingText* Make(float total, float duration) {
        engine::World::BuildScope scope(world);
        auto* object = world.CreateObject("LoadingText");
        auto* counter = object->AddComponent<FakeLoadingText>();
        counter->_tmp = object->AddComponent<engine::Text>();
        counter->totalMB = total;
        counter->duration = duration;
        return counter;
    }
};

TEST_F(LoadingTextTest, CountsUpInRealTimeAndStopsAtTheTotal) {
    FakeLoadingText* counter = Make(1536, 3);
    world.time().timeScale = 0;  // the count follows real time
    Frames(1);
    EXPECT_EQ(counter->_tmp->text, "Loading...8/1,536");  // 1536 x (1/60) / 3
    Seconds(2);
    // 121 frames have run by now: 1536 x 121 / 180 is 1032.5, and the fraction is cut off, not
    // rounded.
    EXPECT_EQ(counter->_tmp->text, "Loading...1,032/1,536");
    Seconds(2);
    EXPECT_EQ(counter->_tmp->text, "Loading...1,536/1,536");
}

// The progress is a division by the duration, so zero and negative values need this shortcut. The
// total loses its fraction as well: 2048.7 shows as 2,048.
TEST_F(LoadingTextTest, ANonPositiveDurationShowsTheFinalTextAtOnce) {
    for (float duration : {0.0f, -2.0f}) {
        FakeLoadingText* counter = Make(2048.7f, duration);
        Frames(1);
        EXPECT_EQ(counter->_tmp->text, "Loading...2,048/2,048");
    }
}

class FingerGuideTest : public EconomyTest {
  protected:
    engine::GameObject* Make() {
        engine::World::BuildScope scope(world);
        auto* object = world.CreateObject("FingerGuide");
        object->AddComponent<FingerGuide>();
        return object;
    }
    // Searches by name because a pointer to the guide must not be used once the guide may be
    // destroyed.
    bool Exists(const char* name) {
        for (auto* o : world.Objects())
            if (o->name() == name)
                return true;
        return false;
    }
};

TEST_F(FingerGuideTest, TheFirstPressDismissesTheGuideForGood) {
    Make();
    Frames(1);
    EXPECT_FALSE(engine::PlatformPrefs::HasKey(u"FingerGuide"));
    world.input().QueuePointerDown({540, 960});
    world.input().QueuePointerUp({540, 960});
    Frames(1);
    // The mark is stored in the frame of the press, while the object itself lives on for about
    // half a second: still there after 0.4 s, gone by 0.55 s.
    EXPECT_EQ(engine::PlatformPrefs::GetString(u"FingerGuide"), u"OK");
    Seconds(0.4);
    EXPECT_TRUE(Exists("FingerGuide"));
    Seconds(0.15);
    EXPECT_FALSE(Exists("FingerGuide"));

    vaultkeep::Vaultkeep::DeleteAllVaultkeepKeys();  // a wiped save store does not bring it back
    Make();
    Frames(1);
    EXPECT_FALSE(Exists("FingerGuide"));
}

}  // namespace
}  // namespace game
