// The window's sound and settings, checked without a display: the synthesised effects,
// which effects a change in the game asks for, the player on SDL's dummy audio driver, the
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

namespace {

using app::GameSnapshot;
using app::SoundCue;

// ------------------------------------------------------------------ effects

TEST(WindowSoundTest, EveryEffectIsShortAudibleAndStartsAndEndsInSilence) {
    // At this rate the bounds below are 44100 / 50 = 882 samples, or 20 ms, and 44100 * 3 / 5 =
    // 26460 samples, or 0.6 s.
    constexpr int RATE = 44100;
    // Holds whole renderings, so its size reaches the number of cues only if no two of them have
    // the same samples.
    std::set<std::vector<int16_t>> distinct;
    for (SoundCue cue : app::ALL_SOUND_CUES) {
        const auto samples = app::SoundSynth::Render(cue, RATE);
        SCOPED_TRACE(app::SoundCueName(cue));
        // This has to be an ASSERT: the silence check below indexes back from samples.size() - 1,
        // which would wrap around on an empty rendering.
        ASSERT_GT(samples.size(), RATE / 50u) << "long enough to hear";
        EXPECT_LT(samples.size(), RATE * 3u / 5) << "short";
        int peak = 0;
        for (int16_t s : samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << "audible";
        EXPECT_LT(peak, 20000) << "headroom for effects that overlap";
        // No click at either end: the first and last millisecond are near silence.
        for (size_t i = 0; i < RATE / 1000; ++i) {
            // The start may reach a third of the peak and the end only a fiftieth: with a peak of
            // 10000, up to 3333 at the start and 200 at the end. The loop covers 44 samples on
            // each side.
            EXPECT_LT(std::abs(samples[i]), peak / 3) << "at sample " << i;
            EXPECT_LT(std::abs(samples[samples.size() - 1 - i]), peak / 50) << "at the end";
        }
        distinct.insert(samples);
        // A second rendering must match sample for sample, so an effect may not depend on random
        // numbers or on what was rendered before.
        EXPECT_EQ(app::SoundSynth::Render(cue, RATE), samples) << "the same every time";
    }
    EXPECT_EQ(distinct.size(), app::SOUND_CUE_COUNT) << "each effect sounds different";
    EXPECT_TRUE(app::SoundSynth::Render(SoundCue::Tap, 0).empty());
}

// ------------------------------------------------------------------ what asks for an effect

GameSnapshot Start() {
    // The state each case starts from. The numbers leave room for the changes below: 100 in money
    // covers the 30 a merge costs, and two printers can become one.
    GameSnapshot s;
    s.money = 100;
    s.printers = 2;
    s.level = 3;
    return s;
}

TEST(WindowSoundCuesTest, EachChangeInTheGameAsksForItsEffect) {
    // One change between two frames and the effects it must ask for, in order. The change is a
    // plain function pointer, so its lambda cannot capture anything.
    struct Case {
        const char* what;
        void (*change)(GameSnapshot&);
        std::vector<SoundCue> expected;
    };
    // The effects are worked out from the difference between two snapshots, so several cases give
    // a money change more than one possible cause and fix which one wins.
    const Case cases[] = {
        {"nothing happens", [](GameSnapshot&) {}, {}},
        {"a tap pays 1",
         [](GameSnapshot& s) {
             s.taps += 1;
             s.money += 1;
         },
         {SoundCue::Tap}},
        {"a tap and a stamp in one frame",
         [](GameSnapshot& s) {
             s.taps += 1;
             // The tap accounts for 1 of the 6 gained; the 5 left over can only come from a stamp.
             s.money += 1 + 5;
         },
         {SoundCue::Tap, SoundCue::Stamp}},
        {"a tap during the boost pays 2",
         [](GameSnapshot& s) {
             s.boost = true;
             // With a tap value of 2 the tap explains the whole gain, so no stamp is heard. The
             // reward belongs to the boost starting in the same frame.
             s.tapValue = 2;
             s.taps += 1;
             s.money += 2;
         },
         {SoundCue::Tap, SoundCue::Reward}},
        {"a stamp", [](GameSnapshot& s) { s.money += 3; }, {SoundCue::Stamp}},
        {"float rounding is no stamp", [](GameSnapshot& s) { s.money += 0.25f; }, {}},
        {"an upgrade is bought", [](GameSnapshot& s) { s.money -= 15; }, {SoundCue::Purchase}},
        {"a printer is bought while a stamp pays more than its price",
         [](GameSnapshot& s) {
             // Money went up overall, so the purchase has to be recognised by the printer count
             // and not by a falling balance.
             s.printers += 1;
             s.money += 2;
         },
         {SoundCue::Purchase}},
        {"a merge",
         [](GameSnapshot& s) {
             // Fewer printers mean a merge, and the 30 paid for it must not sound as a purchase
             // too.
             s.printers -= 1;
             s.money -= 30;
         },
         {SoundCue::Merge}},
        {"a level completes", [](GameSnapshot& s) { s.level += 1; }, {SoundCue::LevelUp}},
        {"the boost starts", [](GameSnapshot& s) { s.boost = true; }, {SoundCue::Reward}},
    };
    for (const auto& c : cases) {
        // A new object for each case, since it remembers the last snapshot and would otherwise
        // compare with the case before.
        app::SoundCues cues;
        GameSnapshot s = Start();
        EXPECT_TRUE(cues.Next(s).empty()) << c.what << ": the first frame seen is silent";
        c.change(s);
        EXPECT_EQ(cues.Next(s), c.expected) << c.what;
        // The same snapshot again holds no difference, so the effect must not repeat on later
        // frames.
        EXPECT_TRUE(cues.Next(s).empty()) << c.what << ": once";
    }
}

TEST(WindowSoundCuesTest, TheBoostEndingIsSilent) {
    app::SoundCues cues;
    GameSnapshot s = Start();
    s.boost = true;
    // This first snapshot only sets the state to compare with; its result is not looked at.
    cues.Next(s);
    s.boost = false;
    EXPECT_TRUE(cues.Next(s).empty());
}

TEST(WindowSoundCuesTest, TheRewardWindowRewardsOnlyWhenItsSumArrives) {
    app::SoundCues cues;
    GameSnapshot s = Start();
    s.rewardWindowOpen = true;
    s.rewardWindowPrice = 7500;
    cues.Next(s);
    GameSnapshot dismissed = s;
    dismissed.rewardWindowOpen = false;
    EXPECT_TRUE(cues.Next(dismissed).empty()) << "closed without the reward";

    // Shows the window open again, so the next snapshot is once more a change from open to closed.
    cues.Next(s);
    GameSnapshot paid = s;
    paid.rewardWindowOpen = false;
    // Of the 7504 gained, 7500 matches the window's price and counts as the reward; the remaining
    // 4 is the stamp. Reward comes first in the expected order.
    paid.money += 7500 + 4;  // a note stamped in the same frame
    EXPECT_EQ(cues.Next(paid), (std::vector{SoundCue::Reward, SoundCue::Stamp}));
}

TEST(WindowSoundCuesTest, LeavingTheGameSceneStartsAfreshWithoutEffects) {
    app::SoundCues cues;
    GameSnapshot s = Start();
    cues.Next(s);
    // An empty snapshot stands for no game scene and makes the cues forget the last one. Without
    // that, the jump from 100 to 5000 and from level 3 to 9 below would sound as a stamp and a
    // level up.
    EXPECT_TRUE(cues.Next(std::nullopt).empty());
    s.money = 5000;  // a save loaded with far more money, a higher level
    s.level = 9;
    EXPECT_TRUE(cues.Next(s).empty()) << "entering the scene is silent";
    // Compared with the loaded 5000, not with the old 100, so the tap explains the whole gain.
    s.money += 1;
    s.taps += 1;
    EXPECT_EQ(cues.Next(s), (std::vector{SoundCue::Tap}));
}

// ------------------------------------------------------------------ the player

class WindowSoundPlayerTest : public ::testing::Test {
  protected:
    // SDL reads the driver's name when audio is opened, so it must be set before a SoundPlayer is
    // built. The variable outlives a test, and setting it with overwrite before each one undoes
    // the bad name used further down.
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(WindowSoundPlayerTest, PlaysOnTheDummyDeviceCountsEveryRequestAndMutes) {
    app::SoundPlayer player;
    // Without an open device nothing is played, so the counts below would fail for the wrong
    // reason.
    ASSERT_EQ(player.problem(), "") << "the dummy audio driver opens";
    player.Play(SoundCue::Merge);
    player.Play(SoundCue::Merge);  // a burst within milliseconds plays once
    // Another effect directly after the burst still plays: the limit on repeats is kept for each
    // effect separately.
    player.Play(SoundCue::LevelUp);
    EXPECT_EQ(player.requestedCount(SoundCue::Merge), 2);
    EXPECT_EQ(player.playedCount(SoundCue::Merge), 1);
    EXPECT_EQ(player.playedCount(SoundCue::LevelUp), 1);

    // Muting stops the playing but not the counting, so requests can still be followed while the
    // sound is off.
    player.SetMuted(true);
    player.Play(SoundCue::Reward);
    EXPECT_EQ(player.requestedCount(SoundCue::Reward), 1);
    EXPECT_EQ(player.playedCount(SoundCue::Reward), 0);
}

TEST_F(WindowSoundPlayerTest, WithoutAnAudioDeviceItSaysSoAndStaysQuiet) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Built after the driver's name is replaced. The constructor must not throw; it leaves the
    // reason in problem().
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
    // "zoom" is a member these preferences do not use; saving the sound setting has to carry it
    // over.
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
    // No partly written file may be left beside the real one once the change is stored.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
}

TEST(WindowPreferencesTest, ADamagedFileIsReportedAndReadAsTheDefaults) {
    const auto dir = windowtest::FreshFolder("prefs-bad");
    const auto file = dir / app::WindowPreferences::FILE_NAME;
    // Three kinds of damage: JSON that breaks off, valid JSON that is not an object, and an object
    // whose "sound" has the wrong type.
    for (const char* content : {"{\"sound\": fal", "[false]", "{\"sound\": \"off\"}"}) {
        // Opening for writing empties the file, so nothing from the round before remains.
        std::ofstream(file) << content;
        app::WindowPreferences prefs(file);
        EXPECT_TRUE(prefs.soundOn()) << content;
        // An ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(prefs.problem()) << content;
        EXPECT_NE(prefs.problem()->find(file.string()), std::string::npos) << *prefs.problem();
        prefs.SetSoundOn(false);
        // A second object reads the file while the first is still alive, so SetSoundOn must have
        // written it at once and not in its destructor.
        EXPECT_FALSE(app::WindowPreferences(file).soundOn()) << content << ": replaced";
    }
    // A folder where the file should be: the change is kept for the run and reported.
    const auto taken = dir / "taken";
    // The inner folder keeps "taken" from being empty, so it cannot be replaced by a file.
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
    // The states live in the test. The panel gets only a getter and a toggle for each switch, so
    // it has to ask the owner every time and cannot keep a copy.
    bool sound = true;
    std::optional<bool> vibration;  // no game scene yet
    int vibrationPresses = 0;
    panel.sound = {[&] { return std::optional<bool>(sound); }, [&] { sound = !sound; }};
    panel.vibration = {[&] { return vibration; }, [&] { ++vibrationPresses; }};

    const auto gear = Centre(app::SettingsPanel::GearButton());
    const auto soundRow = Centre(app::SettingsPanel::SoundRow());
    const auto vibrationRow = Centre(app::SettingsPanel::VibrationRow());
    // Press returns whether the panel took the press; false passes it on to the game.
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
    // The press is still taken, so it does not fall through to the game behind the row.
    EXPECT_EQ(vibrationPresses, 0) << "an unknown vibration state ignores presses";
    vibration = true;
    EXPECT_TRUE(panel.Press(world, vibrationRow));
    EXPECT_EQ(vibrationPresses, 1);

    const auto panelRect = app::SettingsPanel::Panel();
    // A point 100 to the right of the panel's edge.
    EXPECT_TRUE(panel.Press(world, {panelRect.x + panelRect.width + 100, 900}))
        << "outside: closes";
    EXPECT_FALSE(panel.isOpen());
    EXPECT_FALSE(sound) << "and changes nothing";

    // A full-screen layer over the game hides the gear and keeps its presses.
    EXPECT_TRUE(panel.Press(world, gear));
    auto* ad = world.CreateObject("FullscreenAd");
    auto* rect = ad->AddComponent<engine::RectTransform>();
    // The size of the whole canvas, in the lowest layer that counts as covering.
    rect->sizeDelta = {1080, 1920};
    rect->sortingOrder = app::SettingsPanel::COVERING_LAYER;
    app::DisplayList covered;
    panel.Paint(world, covered);
    EXPECT_TRUE(covered.ops().empty());
    // No press closed it: painting under the covering layer did, so the panel does not reappear
    // when the ad goes.
    EXPECT_FALSE(panel.isOpen());
    EXPECT_FALSE(panel.Press(world, gear)) << "the press is the ad's";
    // Deactivating the layer is enough to give the gear back; the object still exists.
    ad->SetActive(false);
    EXPECT_TRUE(panel.Press(world, gear));
}

}  // namespace

#endif  // MINTPRESS_WINDOW
