// The window's sound device and settings file, checked without a display: the sound board
// on SDL's dummy audio driver and the data folder's window settings.
#ifdef MINTPRESS_WINDOW

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "WindowTestSupport.h"
#include "app/present/SoundBoard.h"
#include "app/sdl/SdlAudio.h"
#include "app/window/WindowPreferences.h"

namespace {

using app::SoundCue;

// ------------------------------------------------------------------ the player

class WindowSoundPlayerTest : public ::testing::Test {
  protected:
    // The environment belongs to the whole process, so the driver is set again before each test;
    // otherwise the invalid name set by one test would carry over to the next. It must be in place
    // before an SdlAudio is constructed.
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(WindowSoundPlayerTest, PlaysOnTheDummyDeviceCountsEveryRequestAndMutes) {
    app::SdlAudio audio;
    ASSERT_EQ(audio.problem(), "") << "the dummy audio driver opens";
    app::SoundBoard player(audio);
    player.Play(SoundCue::Merge);
    player.Play(SoundCue::Merge);  // a burst within milliseconds plays once
    player.Play(SoundCue::LevelUp);
    // Requests and plays are counted apart: the second Merge raises the first count to 2 while the
    // plays stay at 1. LevelUp is a different cue and is not held back by the Merge just before
    // it.
    EXPECT_EQ(player.requestedCount(SoundCue::Merge), 2);
    EXPECT_EQ(player.playedCount(SoundCue::Merge), 1);
    EXPECT_EQ(player.playedCount(SoundCue::LevelUp), 1);

    player.SetMuted(true);
    // Reward has not been played before, so its zero plays come from the mute and not from the
    // limit on bursts.
    player.Play(SoundCue::Reward);
    EXPECT_EQ(player.requestedCount(SoundCue::Reward), 1);
    EXPECT_EQ(player.playedCount(SoundCue::Reward), 0);
}

TEST_F(WindowSoundPlayerTest, WithoutAnAudioDeviceItSaysSoAndStaysQuiet) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    app::SdlAudio audio;
    EXPECT_NE(audio.problem().find("no sound device"), std::string::npos) << audio.problem();
    EXPECT_FALSE(audio.isOpen());
    // A board on a device that did not open still accepts requests and counts them, so callers
    // need no check of their own.
    app::SoundBoard player(audio);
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
    // Written after the first object is gone; `zoom` stands for a member the class does not use
    // and must carry through the save.
    std::ofstream(file) << R"({"sound": true, "zoom": 2})";
    {
        app::WindowPreferences prefs(file);
        prefs.SetSoundOn(false);
        EXPECT_FALSE(prefs.problem());
    }
    // A new object has to read the choice from disk, which shows that it was stored and not just
    // held in memory.
    app::WindowPreferences again(file);
    EXPECT_FALSE(again.soundOn());
    // Parsed values are compared, so spacing in the file does not matter.
    const auto stored = nlohmann::json::parse(std::ifstream(file));
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"sound": false, "zoom": 2})"));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
}

TEST(WindowPreferencesTest, ADamagedFileIsReportedAndReadAsTheDefaults) {
    const auto dir = windowtest::FreshFolder("prefs-bad");
    const auto file = dir / app::WindowPreferences::FILE_NAME;
    // Three kinds of damage: text cut off in the middle, valid JSON that is not an object, and a
    // member of the wrong type.
    for (const char* content : {"{\"sound\": fal", "[false]", "{\"sound\": \"off\"}"}) {
        std::ofstream(file) << content;
        app::WindowPreferences prefs(file);
        EXPECT_TRUE(prefs.soundOn()) << content;
        ASSERT_TRUE(prefs.problem()) << content;
        EXPECT_NE(prefs.problem()->find(file.string()), std::string::npos) << *prefs.problem();
        // Saving over a damaged file has to replace it, or the choice would be lost at the next
        // start.
        prefs.SetSoundOn(false);
        EXPECT_FALSE(app::WindowPreferences(file).soundOn()) << content << ": replaced";
    }
    // A folder where the file should be: the change is kept for the run and reported.
    const auto taken = dir / "taken";
    // The inner folder keeps `taken` from being empty, so a file cannot be renamed over it and the
    // save has to fail.
    std::filesystem::create_directories(taken / "x");
    app::WindowPreferences prefs(taken);
    prefs.SetSoundOn(false);
    EXPECT_FALSE(prefs.soundOn());
    EXPECT_TRUE(prefs.problem());
}

}  // namespace

#endif  // MINTPRESS_WINDOW
