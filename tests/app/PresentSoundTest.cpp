// The game's sounds and the settings panel, with no platform: the synthesised effects,
// which effects the game's announcements ask for, the sound board on a recording sample
// player, and the gear's switches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/present/DisplayList.h"
#include "app/present/SettingsPanel.h"
#include "app/present/SoundBoard.h"
#include "app/present/SoundCues.h"
#include "app/present/SoundSynth.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "game/GameEvents.h"

namespace {

using app::SoundCue;

// ------------------------------------------------------------------ effects

TEST(SoundSynthTest, EveryEffectIsShortAudibleAndStartsAndEndsInSilence) {
    constexpr int RATE = 44100;
    std::set<std::vector<int16_t>> distinct;
    for (SoundCue cue : app::ALL_SOUND_CUES) {
        const auto samples = app::SoundSynth::Render(cue, RATE);
        SCOPED_TRACE(app::SoundCueName(cue));
        // 44100 / 50 is 882 samples, or 20 ms; the upper limit below is 26460 samples, or 600 ms.
        // Being an ASSERT, this also keeps the indexing from the end further down within the
        // buffer.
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
        // The set compares whole buffers, so two cues that rendered alike would merge into one
        // entry and leave the count below SOUND_CUE_COUNT.
        distinct.insert(samples);
        EXPECT_EQ(app::SoundSynth::Render(cue, RATE), samples) << "the same every time";
    }
    EXPECT_EQ(distinct.size(), app::SOUND_CUE_COUNT) << "each effect sounds different";
    EXPECT_TRUE(app::SoundSynth::Render(SoundCue::Tap, 0).empty());
}

// ------------------------------------------------------------------ what asks for an effect

// A game scene's announcements, raised as its components raise them.
struct Announcer {
    // Declared first because the initialisers of the two members below create their objects in it.
    engine::World world;
    game::GameEvents* events = world.CreateObject("GameEvents")->AddComponent<game::GameEvents>();
    engine::GameObject* button = world.CreateObject("merge");

    void Tap() { events->tapped.Invoke({1, {}}); }
    void Stamp() { events->notePrinted.Invoke({5, 5, nullptr, {}}); }
    void Buy(const char* upgrade) { events->purchased.Invoke({upgrade, 15, button}); }
    void Merge() { events->merged.Invoke({4, 2, {}, {}}); }
    void AddPrinter() { events->printerAdded.Invoke({2, 3, nullptr}); }
};

TEST(SoundCuesTest, EachAnnouncementAsksForItsEffectOnce) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table capture nothing and reach the
        // scene only through their argument.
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
             // The stamp is raised first but the tap is expected first: the cues do not come back
             // in the order they were announced.
             a.Stamp();
             a.Tap();
         },
         {SoundCue::Tap, SoundCue::Stamp}},
        {"a stamp", [](Announcer& a) { a.Stamp(); }, {SoundCue::Stamp}},
        {"an upgrade is bought", [](Announcer& a) { a.Buy("speed"); }, {SoundCue::Purchase}},
        {"a printer is bought",
         [](Announcer& a) {
             // A bought printer raises two announcements and must give one effect, the purchase's.
             a.AddPrinter();
             a.Buy("add_printer");
         },
         {SoundCue::Purchase}},
        {"a bought merge sounds as the merge",
         [](Announcer& a) {
             // Here too both announcements are raised, but the purchase named "merge" must not add
             // its own cue to the merge's.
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
        // Each case gets a fresh scene and fresh cues, so nothing carries over from the row
        // before. Follow has to come before the announcements, as those made earlier are not
        // heard.
        Announcer game;
        app::SoundCues cues;
        cues.Follow(game.world);
        c.happen(game);
        EXPECT_EQ(cues.Next(), c.expected) << c.what;
        EXPECT_TRUE(cues.Next().empty()) << c.what << ": once";
    }
}

TEST(SoundCuesTest, OnlyTheSceneFollowedNowIsHeard) {
    app::SoundCues cues;
    Announcer before;
    before.Tap();
    cues.Follow(before.world);
    EXPECT_TRUE(cues.Next().empty()) << "what a scene did before it was seen is silent";

    Announcer next;
    // Announced while this scene is still followed but not yet collected by Next, so the switch of
    // scene has to discard it. The tap after the switch checks that the old scene is no longer
    // listened to.
    before.Stamp();
    cues.Follow(next.world);
    before.Tap();
    next.Buy("income");
    EXPECT_EQ(cues.Next(), (std::vector{SoundCue::Purchase}))
        << "the old scene's announcements, heard or not, are dropped";

    // The game scene loaded again: its new announcements are heard, wherever they live.
    engine::GameObject::Destroy(next.events->gameObject());
    next.world.Step(1.0 / 60);
    next.events = next.world.CreateObject("GameEvents")->AddComponent<game::GameEvents>();
    // The world is the same object as before, but its GameEvents is a new one. Follow must
    // therefore notice the changed component and not just a changed world.
    cues.Follow(next.world);
    next.Tap();
    EXPECT_EQ(cues.Next(), (std::vector{SoundCue::Tap}));

    // The temporary world is destroyed at the end of this statement, so the tap and the Next below
    // run when the world last followed no longer exists.
    cues.Follow(engine::World{});
    next.Tap();
    EXPECT_TRUE(cues.Next().empty()) << "no game scene, no effects";
}

// ------------------------------------------------------------------ the sound board

// A sample player that keeps what it is given and plays while it has voices.
class RecordingPlayer : public app::SamplePlayer {
  public:
    explicit RecordingPlayer(int rate) : rate(rate) {}
    // A rate of 0 stands for having no sound device, as the last sound board test uses it.
    int sampleRate() const override { return rate; }
    void Load(size_t id, const std::vector<int16_t>& samples) override {
        // Grows the list to reach the id and never shrinks it, so effects may be loaded in any
        // order; a skipped id stays an empty buffer.
        loaded.resize(std::max(loaded.size(), id + 1));
        loaded[id] = samples;
    }
    // Each accepted effect uses up a voice for good, as nothing here gives one back; a test
    // refills voices by hand. A refused effect is not recorded in played.
    bool Play(size_t id) override {
        if (voices == 0)
            return false;
        --voices;
        played.push_back(id);
        return true;
    }

    int rate;
    int voices = 100;
    std::vector<std::vector<int16_t>> loaded;
    std::vector<size_t> played;
};

TEST(SoundBoardTest, EachEffectIsMadeAtThePlayersRateAndEveryRequestCounted) {
    RecordingPlayer device(22050);
    // The board loads its effects while it is being constructed, before anything is played, with
    // the cue's enum value as the id.
    app::SoundBoard board(device);
    ASSERT_EQ(device.loaded.size(), app::SOUND_CUE_COUNT);
    for (SoundCue cue : app::ALL_SOUND_CUES)
        EXPECT_EQ(device.loaded[static_cast<size_t>(cue)], app::SoundSynth::Render(cue, 22050))
            << app::SoundCueName(cue);

    board.Play(SoundCue::Merge);
    board.Play(SoundCue::Merge);  // a burst within milliseconds plays once
    board.Play(SoundCue::LevelUp);
    EXPECT_EQ(device.played, (std::vector<size_t>{static_cast<size_t>(SoundCue::Merge),
                                                  static_cast<size_t>(SoundCue::LevelUp)}));
    // Both calls count as requests, though only the first reached the player.
    EXPECT_EQ(board.requestedCount(SoundCue::Merge), 2);
    EXPECT_EQ(board.playedCount(SoundCue::Merge), 1);

    // Muting holds back the sound but not the request count.
    board.SetMuted(true);
    board.Play(SoundCue::Reward);
    EXPECT_EQ(board.requestedCount(SoundCue::Reward), 1);
    EXPECT_EQ(board.playedCount(SoundCue::Reward), 0);
    board.SetMuted(false);
    device.voices = 0;
    board.Play(SoundCue::Reward);
    EXPECT_EQ(board.playedCount(SoundCue::Reward), 0) << "no free voice";
    device.voices = 1;
    // This is the third Reward within moments, after a muted one and one refused for want of a
    // voice. It plays because only an effect that really started may hold back the ones that
    // follow it.
    board.Play(SoundCue::Reward);
    EXPECT_EQ(board.playedCount(SoundCue::Reward), 1) << "a dropped effect is no burst";
}

TEST(SoundBoardTest, WithoutADeviceNothingIsMadeOrPlayed) {
    RecordingPlayer none(0);
    app::SoundBoard board(none);
    board.Play(SoundCue::Tap);
    EXPECT_TRUE(none.loaded.empty());
    EXPECT_TRUE(none.played.empty());
    // The request is counted even with no device, so the count tells what the game asked for, not
    // what was heard.
    EXPECT_EQ(board.requestedCount(SoundCue::Tap), 1);
}

// ------------------------------------------------------------------ the settings panel

engine::Vector2 Centre(const engine::RectTransform::Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Matches a whole text, not a part of one.
bool Shows(const app::DisplayList& list, const std::string& text) {
    for (auto& op : list.ops())
        if (op.kind == app::DrawOp::Kind::Text && op.text == text)
            return true;
    return false;
}

TEST(SettingsPanelTest, TheGearOpensSwitchesThatDriveTheirOwners) {
    engine::World world;
    app::SettingsPanel panel;
    bool sound = true;
    // An empty value means the state is unknown, which differs from off: the row is shown, but a
    // press on it must not reach the owner.
    std::optional<bool> vibration;  // no game scene yet
    int vibrationPresses = 0;
    // A switch is a reader of the current state, an action for a press and a note, which the next
    // test fills to explain a missing state. The panel keeps no state of its own for them; the
    // lambdas refer to this test's locals.
    panel.sound = {[&] { return std::optional<bool>(sound); }, [&] { sound = !sound; }, {}};
    panel.vibration = {[&] { return vibration; }, [&] { ++vibrationPresses; }, {}};

    const auto gear = Centre(app::SettingsPanel::GearButton());
    const auto soundRow = Centre(app::SettingsPanel::SoundRow());
    const auto vibrationRow = Centre(app::SettingsPanel::VibrationRow());
    // Press returns true when the panel took the press and false when it should go on to the game.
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
    // Taken even though nothing is switched, so a press on a dead row does not fall through to the
    // game behind the panel.
    EXPECT_TRUE(panel.Press(world, vibrationRow));
    EXPECT_EQ(vibrationPresses, 0) << "an unknown vibration state ignores presses";
    vibration = true;
    EXPECT_TRUE(panel.Press(world, vibrationRow));
    EXPECT_EQ(vibrationPresses, 1);

    const auto panelRect = app::SettingsPanel::Panel();
    // 100 units right of the panel's edge, so it can hit none of the rows.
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
    // The panel was open when the layer appeared. Painting under it draws nothing and also closes
    // the panel, so it does not come back open once the layer is gone.
    panel.Paint(world, covered);
    EXPECT_TRUE(covered.ops().empty());
    EXPECT_FALSE(panel.isOpen());
    EXPECT_FALSE(panel.Press(world, gear)) << "the press is the ad's";
    // An inactive layer no longer covers the game, so the gear takes presses again.
    ad->SetActive(false);
    EXPECT_TRUE(panel.Press(world, gear));
}

TEST(SettingsPanelTest, WithNoSoundDeviceTheSoundRowSaysSoFadedAndIgnoresPresses) {
    engine::World world;
    app::SettingsPanel panel;
    int toggles = 0;
    // No state together with a note is how an owner says that its switch cannot work.
    panel.sound = {[] { return std::optional<bool>(); }, [&] { ++toggles; }, "no sound device"};
    const auto row = app::SettingsPanel::SoundRow();
    EXPECT_TRUE(panel.Press(world, Centre(app::SettingsPanel::GearButton())));
    app::DisplayList list;
    panel.Paint(world, list);
    const app::DrawOp* note = nullptr;
    for (auto& op : list.ops())
        if (op.kind == app::DrawOp::Kind::Text && op.text == "no sound device")
            note = &op;
    ASSERT_NE(note, nullptr);
    EXPECT_LT(note->color.a, 1.0f) << "faded";
    EXPECT_GE(note->rect.x, row.x);
    EXPECT_LE(note->rect.x + note->rect.width, row.x + row.width) << "inside its row";
    // Looks only at the vertical span: a rectangle lying wholly within the row's height would be a
    // switch track, while one taller than the row does not count.
    for (auto& op : list.ops())
        if (op.kind == app::DrawOp::Kind::Rect && op.rect.y >= row.y &&
            op.rect.y + op.rect.height <= row.y + row.height)
            ADD_FAILURE() << "no switch track is drawn in the row";
    EXPECT_TRUE(panel.Press(world, Centre(row)));
    EXPECT_EQ(toggles, 0);
}

// The front end's entries (the page's save export and import) sit below the switches; a panel
// without any is the switches' panel alone, and a press where an entry would be closes it.
TEST(SettingsPanelTest, EntriesOfTheFrontEndAreDrawnBelowTheSwitchesAndRunOnItsPress) {
    engine::World world;
    const auto gear = Centre(app::SettingsPanel::GearButton());
    const auto firstRow = Centre(app::SettingsPanel::EntryRow(0));
    const auto secondRow = Centre(app::SettingsPanel::EntryRow(1));

    // Its drawing also serves as the baseline for the number of operations the entries add below.
    app::SettingsPanel bare;
    ASSERT_TRUE(bare.Press(world, gear));
    app::DisplayList bareList;
    bare.Paint(world, bareList);
    // Panel() without a count covers the switches alone, so the place of the first entry lies
    // outside it and a press there closes the panel.
    EXPECT_FALSE(app::SettingsPanel::Panel().Contains(firstRow));
    EXPECT_TRUE(bare.Press(world, firstRow));
    EXPECT_FALSE(bare.isOpen()) << "outside the switches' panel";

    app::SettingsPanel panel;
    std::vector<std::string> ran;
    panel.entries = {{"Export save", [&] { ran.push_back("export"); }},
                     {"Import save", [&] { ran.push_back("import"); }}};
    // The entry count makes the panel larger; it must still hold the switch rows as well as the
    // last entry.
    const auto grown = app::SettingsPanel::Panel(2);
    EXPECT_TRUE(grown.Contains(secondRow));
    EXPECT_TRUE(grown.Contains(Centre(app::SettingsPanel::SoundRow())));
    EXPECT_FALSE(panel.Press(world, secondRow)) << "closed: the press is the game's";
    EXPECT_TRUE(ran.empty());

    ASSERT_TRUE(panel.Press(world, gear));
    app::DisplayList list;
    panel.Paint(world, list);
    EXPECT_TRUE(Shows(list, "Export save"));
    EXPECT_TRUE(Shows(list, "Import save"));
    // Two entries with two operations each make 4. The larger panel itself adds none, so anything
    // drawn beyond the entries would fail here.
    EXPECT_EQ(list.ops().size(), bareList.ops().size() + 4) << "a button and a label each";
    EXPECT_TRUE(panel.Press(world, secondRow));
    EXPECT_EQ(ran, std::vector<std::string>{"import"});
    EXPECT_FALSE(panel.isOpen()) << "an entry closes the panel";

    // Running an entry closed the panel, so the gear has to open it again before another entry can
    // be pressed.
    ASSERT_TRUE(panel.Press(world, gear));
    EXPECT_TRUE(panel.Press(world, firstRow));
    // The second row ran first, so this order shows that each row runs its own action, and runs it
    // once.
    EXPECT_EQ(ran, (std::vector<std::string>{"import", "export"}));
}

}  // namespace
