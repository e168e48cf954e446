// The window's sound and settings, checked without a display: the synthesised effects,
// which effects the game's announcements ask for, the player on SDL's dummy audio driver, the
// settings file and the settings panel.
#ifdef MINTPRESS_WINDOW

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "WindowTestSupport.h"
#include "app/sdl/DisplayList.h"
#include "app/sdl/SettingsPanel.h"
#include "app/sdl/SoundCues.h"
#include "app/sdl/SoundPlayer.h"
#include "app/sdl/SoundSynth.h"
#include "app/sdl/WindowPreferences.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "game/GameEvents.h"

namespace {

using app::SoundCue;

// ------------------------------------------------------------------ effects

TEST(WindowSoundTest, EveryEffectIsShortAudibleAndStartsAndEndsInSilence) {
    constexpr int RATE = 44100;
    std::set<std::vector<int16_t>> distinct;
    for (SoundCue cue : app::ALL_SOUND_CUES) {
        const auto samples = app::SoundSynth::Render(cue, RATE);
        SCOPED_TRACE(app::SoundCueName(cue));
        ASSERT_GT(samples.size(), RATE / 50u) << "long enough to hear";
        EXPECT_LT(samples.size(), RATE * 3u / 5) << "short";
        int peak = 0;
        for (int16_t s : samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << "audible";
        EXPECT_LT(peak, 20000) << "headroom for effects that overlap";
        // No click at either end: the first and last millisecond are near silence.
        for (size_t i = 0; i < RATE / 1000; ++i) {
            EXPECT_LT(std::abs(samples[i]), peak / 3) << "at sample " << i;
            EXPECT_LT(std::abs(samples[samples.size() - 1 - i]), peak / 50) << "at the end";
        }
        distinct.insert(samples);
        EXPECT_EQ(app::SoundSynth::Render(cue, RATE), samples) << "the same every time";
    }
    EXPECT_EQ(distinct.size(), app::SOUND_CUE_COUNT) << "each effect sounds different";
    EXPECT_TRUE(app::SoundSynth::Render(SoundCue::Tap, 0).empty());
}

// ------------------------------------------------------------------ what asks for an effect

// A game scene's announcements, raised as its components raise them.
struct Announcer {
    engine::World world;
    game::GameEvents* events = world.CreateObject("GameEvents")->AddComponent<game::GameEvents>();
    engine::GameObject* button = world.CreateObject("merge");

    void Tap() { events->tapped.Invoke({1, {}}); }
    void Stamp() { events->notePrinted.Invoke({5, 5, nullptr, {}}); }
    void Buy(const char* upgrade) { events->purchased.Invoke({upgrade, 15, button}); }
    void Merge() { events->merged.Invoke({4, 2, {}, {}}); }
    void AddPrinter() { events->printerAdded.Invoke({2, 3, nullptr}); }
};

TEST(WindowSoundCuesTest, EachAnnouncementAsksForItsEffectOnce) {
    struct Case {
        const char* what;
        void (*happen)(Announcer&);
        std::vector<SoundCue> expected;
    };
    const Case cases[] = {
        {"nothing happens", [](Announcer&) {}, {}},
        {"a tap", [](Announcer& a) { a.Tap(); }, {SoundCue::Tap}},
        {"three taps in one frame",
         [](Announcer& a) {
             a.Tap();
             a.Tap();
             a.Tap();
         },
         {SoundCue::Tap}},
        {"a tap and a stamp in one frame",
         [](Announcer& a) {
             a.Stamp();
             a.Tap();
         },
         {SoundCue::Tap, SoundCue::Stamp}},
        {"a stamp", [](Announcer& a) { a.Stamp(); }, {SoundCue::Stamp}},
        {"an upgrade is bought", [](Announcer& a) { a.Buy("speed"); }, {SoundCue::Purchase}},
        {"a printer is bought",
         [](Announcer& a) {
             a.AddPrinter();
             a.Buy("add_printer");
         },
         {SoundCue::Purchase}},
        {"a bought merge sounds as the merge",
         [](Announcer& a) {
             a.Merge();
             a.Buy("merge");
         },
         {SoundCue::Merge}},
        {"a level completes",
         [](Announcer& a) { a.events->levelUp.Invoke({4}); },
         {SoundCue::LevelUp}},
        {"the boost is paid and starts",
         [](Announcer& a) {
             a.events->rewardPaid.Invoke({game::RewardKind::Boost, 180});
             a.events->boostStarted.Invoke({180});
         },
         {SoundCue::Reward}},
        {"the reward window pays",
         [](Announcer& a) {
             a.events->rewardPaid.Invoke({game::RewardKind::Money, 7500});
         },
         {SoundCue::Reward}},
        {"the boost ends", [](Announcer& a) { a.events->boostEnded.Invoke({}); }, {}},
    };
    for (const auto& c : cases) {
        Announcer game;
        app::SoundCues cues;
        cues.Follow(game.world);
        c.happen(game);
        EXPECT_EQ(cues.Next(), c.expected) << c.what;
        EXPECT_TRUE(cues.Next().empty()) << c.what << ": once";
    }
}

TEST(WindowSoundCuesTest, OnlyTheSceneFollowedNowIsHeard) {
    app::SoundCues cues;
    Announcer before;
    before.Tap();
    cues.Follow(before.world);
    EXPECT_TRUE(cues.Next().empty()) << "what a scene did before it was seen is silent";

    Announcer next;
    before.Stamp();
    cues.Follow(next.world);
    before.Tap();
    next.Buy("income");
    EXPECT_EQ(cues.Next(), (std::vector{SoundCue::Purchase}))
        << "the old scene's announcements, heard or not, are dropped";

    cues.Follow(engine::World{});
    next.Tap();
    EXPECT_TRUE(cues.Next().empty()) << "no game scene, no effects";
}

// ------------------------------------------------------------------ the player

class WindowSoundPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(WindowSoundPlayerTest, PlaysOnTheDummyDeviceCountsEveryRequestAndMutes) {
    app::SoundPlayer player;
    ASSERT_EQ(player.problem(), "") << "the dummy audio driver opens";
    player.Play(SoundCue::Merge);
    player.Play(SoundCue::Merge);  // a burst within milliseconds plays once
    player.Play(SoundCue::LevelUp);
    EXPECT_EQ(player.requestedCount(SoundCue::Merge), 2);
    EXPECT_EQ(player.playedCount(SoundCue::Merge), 1);
    EXPECT_EQ(player.playedCount(SoundCue::LevelUp), 1);

    player.SetMuted(true);
    player.Play(SoundCue::Reward);
    EXPECT_EQ(player.requestedCount(SoundCue::Reward), 1);
    EXPECT_EQ(player.playedCount(SoundCue::Reward), 0);
}

TEST_F(WindowSoundPlayerTest, WithoutAnAudioDeviceItSaysSoAndStaysQuiet) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    app::SoundPlayer player;
    EXPECT_NE(player.problem().find("no sound"), std::string::npos) << player.problem();
    player.Play(SoundCue::Tap);
    EXPECT_EQ(player.requestedCount(SoundCue::Tap), 1);
    EXPECT_EQ(player.playedCount(SoundCue::Tap), 0);
}

// ------------------------------------------------------------------ the settings file

TEST(WindowPreferencesTest, SoundIsRememberedAndOtherMembersKept) {
    const auto file = windowtest::FreshFolder("prefs") / app::WindowPreferences::FILE_NAME;
    {
        app::WindowPreferences fresh(file);
        EXPECT_TRUE(fresh.soundOn()) << "no file: sound on";
        EXPECT_FALSE(fresh.problem());
    }
    std::ofstream(file) << R"({"sound": true, "zoom": 2})";
    {
        app::WindowPreferences prefs(file);
        prefs.SetSoundOn(false);
        EXPECT_FALSE(prefs.problem());
    }
    app::WindowPreferences again(file);
    EXPECT_FALSE(again.soundOn());
    const auto stored = nlohmann::json::parse(std::ifstream(file));
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"sound": false, "zoom": 2})"));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
}

TEST(WindowPreferencesTest, ADamagedFileIsReportedAndReadAsTheDefaults) {
    const auto dir = windowtest::FreshFolder("prefs-bad");
    const auto file = dir / app::WindowPreferences::FILE_NAME;
    for (const char* content : {"{\"sound\": fal", "[false]", "{\"sound\": \"off\"}"}) {
        std::ofstream(file) << content;
        app::WindowPreferences prefs(file);
        EXPECT_TRUE(prefs.soundOn()) << content;
        ASSERT_TRUE(prefs.problem()) << content;
        EXPECT_NE(prefs.problem()->find(file.string()), std::string::npos) << *prefs.problem();
        prefs.SetSoundOn(false);
        EXPECT_FALSE(app::WindowPreferences(file).soundOn()) << content << ": replaced";
    }
    // A folder where the file should be: the change is kept for the run and reported.
    const auto taken = dir / "taken";
    std::filesystem::create_directories(taken / "x");
    app::WindowPreferences prefs(taken);
    prefs.SetSoundOn(false);
    EXPECT_FALSE(prefs.soundOn());
    EXPECT_TRUE(prefs.problem());
}

// ------------------------------------------------------------------ the settings panel

engine::Vector2 Centre(const engine::RectTransform::Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

bool Shows(const app::DisplayList& list, const std::string& text) {
    for (auto& op : list.ops())
        if (op.kind == app::DrawOp::Kind::Text && op.text == text)
            return true;
    return false;
}

TEST(WindowSettingsPanelTest, TheGearOpensSwitchesThatDriveTheirOwners) {
    engine::World world;
    app::SettingsPanel panel;
    bool sound = true;
    std::optional<bool> vibration;  // no game scene yet
    int vibrationPresses = 0;
    panel.sound = {[&] { return std::optional<bool>(sound); }, [&] { sound = !sound; }};
    panel.vibration = {[&] { return vibration; }, [&] { ++vibrationPresses; }};

    const auto gear = Centre(app::SettingsPanel::GearButton());
    const auto soundRow = Centre(app::SettingsPanel::SoundRow());
    const auto vibrationRow = Centre(app::SettingsPanel::VibrationRow());
    EXPECT_FALSE(panel.Press(world, soundRow)) << "closed: the press is the game's";
    app::DisplayList closed;
    panel.Paint(world, closed);
    EXPECT_FALSE(Shows(closed, "Sound"));
    EXPECT_FALSE(closed.ops().empty()) << "the gear is drawn";

    EXPECT_TRUE(panel.Press(world, gear));
    EXPECT_TRUE(panel.isOpen());
    app::DisplayList open;
    panel.Paint(world, open);
    EXPECT_TRUE(Shows(open, "Sound"));
    EXPECT_TRUE(Shows(open, "Vibration"));

    EXPECT_TRUE(panel.Press(world, soundRow));
    EXPECT_FALSE(sound);
    EXPECT_TRUE(panel.Press(world, vibrationRow));
    EXPECT_EQ(vibrationPresses, 0) << "an unknown vibration state ignores presses";
    vibration = true;
    EXPECT_TRUE(panel.Press(world, vibrationRow));
    EXPECT_EQ(vibrationPresses, 1);

    const auto panelRect = app::SettingsPanel::Panel();
    EXPECT_TRUE(panel.Press(world, {panelRect.x + panelRect.width + 100, 900}))
        << "outside: closes";
    EXPECT_FALSE(panel.isOpen());
    EXPECT_FALSE(sound) << "and changes nothing";

    // A full-screen layer over the game hides the gear and keeps its presses.
    EXPECT_TRUE(panel.Press(world, gear));
    auto* ad = world.CreateObject("FullscreenAd");
    auto* rect = ad->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {1080, 1920};
    rect->sortingOrder = app::SettingsPanel::COVERING_LAYER;
    app::DisplayList covered;
    panel.Paint(world, covered);
    EXPECT_TRUE(covered.ops().empty());
    EXPECT_FALSE(panel.isOpen());
    EXPECT_FALSE(panel.Press(world, gear)) << "the press is the ad's";
    ad->SetActive(false);
    EXPECT_TRUE(panel.Press(world, gear));
}

}  // namespace

#endif  // MINTPRESS_WINDOW
