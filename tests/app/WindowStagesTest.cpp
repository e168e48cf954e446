// What the player sees at each stage of play, in the window under a private X server: every
// text fits its box (measured from what the painter laid out), the HUD's units and reasons,
// the feedback the window shows for what the game announces, and a screenshot of each stage under
// <build>/screenshots/stages.
#ifdef MINTPRESS_WINDOW

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "WindowTestSupport.h"
#include "app/GameApp.h"
#include "app/ProgramRun.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/present/RewardPopup.h"
#include "app/sdl/WindowFrontEnd.h"
#include "engine/UI.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/ad/IntersetialWindowManager.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"
#include "game/level/LevelManager.h"

namespace {

using app::DrawOp;
using Rect = engine::RectTransform::Rect;

// Root for the config files the tests load and the folder in which the vaultkeep tool is run.
const std::filesystem::path SOURCE = MINTPRESS_SOURCE_DIR;

// Goes two levels up from the program, so /b/bin/game gives /b/screenshots/stages. Creating a
// folder that exists does nothing, so each screenshot and each check that reads one back can call
// this.
std::filesystem::path StageFolder() {
    auto folder =
        std::filesystem::path(MINTPRESS_BIN).parent_path().parent_path() / "screenshots" / "stages";
    std::filesystem::create_directories(folder);
    return folder;
}

// Half the size of the canvas, which is 1920 high. The conversions from canvas to window pixels in
// this file divide by 2 and rely on this size, so a change here means changing them too.
app::WindowSettings PhoneWindow() {
    app::WindowSettings s;
    s.width = 540;
    s.height = 960;
    return s;
}

// The slack is granted on each side and absorbs rounding in the measured text: with an outer left
// edge at 10, an inner edge at 9.6 passes and one at 9.4 does not.
bool Inside(const Rect& inner, const Rect& outer, float slack = 0.5f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// The comparisons are strict, so boxes that just touch do not overlap: one from 0 to 10 and one
// from 10 to 20 are apart.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Keeps the order of drawing. The pointers refer to the list's own entries, so they must be used
// before the list changes.
std::vector<const DrawOp*> Texts(const app::DisplayList& list) {
    std::vector<const DrawOp*> out;
    for (auto& op : list.ops())
        if (op.kind == DrawOp::Kind::Text)
            out.push_back(&op);
    return out;
}

// Compares the whole text and returns the first match, or null if there is none. Asking for "x2"
// therefore does not find "x2\nINCOME", and the boost check can look for each of them separately.
const DrawOp* TextOp(const app::DisplayList& list, const std::string& text) {
    for (auto* op : Texts(list))
        if (op->text == text)
            return op;
    return nullptr;
}

// For texts whose tail varies, such as a countdown or an amount. Searching backwards from position
// 0 can match at the start alone, which makes this a prefix test.
bool HasTextStartingWith(const app::DisplayList& list, const std::string& prefix) {
    for (auto* op : Texts(list))
        if (op->text.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Every boxed text lies inside its box and stays readable in a half-size window; every
// text was measured.
void ExpectTextsFit(const app::DisplayList& list, const std::string& stage) {
    constexpr float SMALLEST_READABLE = 18;  // canvas pixels: 9 on the half-size screen
    int boxed = 0;
    for (auto* op : Texts(list)) {
        EXPECT_GT(op->extent.width, 0) << stage << ": \"" << op->text << "\" was not laid out";
        // A text without a box, such as a printer's label in the world, has nothing to fit into;
        // that it was measured is enough.
        if (op->rect.width <= 0 || op->rect.height <= 0)
            continue;
        ++boxed;
        // A text at 0.9 opacity or less is excused from the size rule but still has to fit its
        // box.
        if (op->color.a > 0.9f) {  // not a fading number
            EXPECT_GE(op->fontSize, SMALLEST_READABLE) << stage << ": \"" << op->text << "\"";
        }
        EXPECT_TRUE(Inside(op->extent, op->rect))
            << stage << ": \"" << op->text << "\" (" << op->extent.width << " x "
            << op->extent.height << ") leaves its " << op->rect.width << " x " << op->rect.height
            << " box";
    }
    // Without this the stage would pass when nothing with a box was painted at all.
    EXPECT_GT(boxed, 0) << stage;
}

// Takes the first live, active object of that name that has a RectTransform; others of the same
// name are passed over. The rectangle is in canvas pixels with y counted upwards from the bottom.
// If none is found the test is marked as failed but runs on with an empty rectangle.
Rect ScreenRectOf(engine::World& world, const std::string& name) {
    for (auto* object : world.Objects())
        if (!object->IsDestroyed() && object->activeInHierarchy() && object->name() == name)
            if (auto* rect = object->GetComponent<engine::RectTransform>())
                return rect->ScreenRect();
    ADD_FAILURE() << "no " << name << " on screen";
    return {};
}

// Remembers which feedback the window reported, as a sound player attached to it would.
class Recorder {
  public:
    // The callback holds a pointer to this recorder, so the recorder must outlive the
    // subscription. The callers keep the result in a local declared after the window, so it is
    // released before the window goes.
    engine::Subscription Listen(app::GameFeedback& feedback) {
        return feedback.onFeedback.Subscribe([this](const app::FeedbackEvent& e) { Keep(e); });
    }
    // Both lists grow together, so the same index in each belongs to one event.
    void Keep(const app::FeedbackEvent& e) {
        kinds.push_back(app::FeedbackKindName(e.kind));
        texts.push_back(e.text);
    }
    // Looks through everything since the run began; nothing is cleared between stages. A check
    // therefore learns that the kind was reported at some point, not that the latest step caused
    // it.
    bool Heard(const std::string& kind) const {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    }
    std::vector<std::string> kinds, texts;
};

using StageCheck = std::function<void(app::GameWindow&, engine::World&)>;

// Runs a script in the window; `stage NAME` lines take a screenshot, check that every
// text fits and run that stage's own checks.
struct StageRun {
    app::AppOptions options;
    // Keyed by stage name. A stage without an entry still gets its screenshot and the fitting
    // check.
    std::map<std::string, StageCheck> checks;
    // Compared with an expected count after the run, so a stage dropped from the script is
    // noticed.
    std::vector<std::string> stagesSeen;
    Recorder recorder;
    std::string out;

    // Builds a game and its window, adds the test's commands to the window's runner, feeds it the
    // script and returns the window's exit code. The options and checks must be filled in before
    // the call.
    int Run(const std::string& script) {
        std::ostringstream output;
        int code = -1;
        {
            // The game comes first because the window is built on it, and it is destroyed last.
            // The inner block ends both before the output is copied, so what they print while
            // closing is included.
            app::GameApp game(options, app::DesktopPlatform());
            app::WindowFrontEnd frontEnd(game, output, PhoneWindow());
            const auto listening = recorder.Listen(frontEnd.window().feedback());
            auto& window = frontEnd.window();
            // A command returns nothing on success and an error text on failure. The lambdas
            // capture locals of this block by reference, which works because the runner that holds
            // them ends with the block.
            frontEnd.runner().commands().Add(
                "stage", "stage NAME  screenshot and checks",
                [&](const std::vector<std::string>& args,
                    app::CommandContext& ctx) -> std::optional<std::string> {
                    const std::string& name = args.at(0);
                    const auto file = StageFolder() / (name + ".png");
                    // The picture is taken before the checks because some of them read it back
                    // from disk. A stage whose screenshot fails is not counted as seen.
                    if (auto error = window.Screenshot(file))
                        return *error;
                    stagesSeen.push_back(name);
                    ExpectTextsFit(window.lastPainted(), name);
                    if (auto it = checks.find(name); it != checks.end())
                        it->second(window, ctx.app.world());
                    return std::nullopt;
                });
            // `await KIND`: frames until the window reports that feedback (at most 10 s).
            frontEnd.runner().commands().Add(
                "await", "await KIND  frames until the feedback is reported",
                [&](const std::vector<std::string>& args,
                    app::CommandContext& ctx) -> std::optional<std::string> {
                    // Remembers how many events there were on entry, so an earlier report of the
                    // same kind does not end the wait. With 5 events heard before, the search
                    // starts at index 5.
                    const auto heard = recorder.kinds.size();
                    for (int frame = 0; frame < 600; ++frame) {
                        for (size_t i = heard; i < recorder.kinds.size(); ++i)
                            if (recorder.kinds[i] == args.at(0))
                                return std::nullopt;
                        // One frame at a time, so the script goes on right after the event and a
                        // short effect, such as a floating number, is still on screen for the next
                        // stage.
                        ctx.runner.RunFrames(1);
                    }
                    return "no " + args.at(0) + " was reported";
                });
            // `mouse down|up NAME`: the left button over a UI object of that name.
            frontEnd.runner().commands().Add(
                "mouse", "mouse down|up NAME",
                [](const std::vector<std::string>& args,
                   app::CommandContext& ctx) -> std::optional<std::string> {
                    // The object must be active at this moment, since its rectangle is looked up
                    // when the command runs and not when the script is written.
                    const Rect r = ScreenRectOf(ctx.app.world(), args.at(1));
                    SDL_Event e{};
                    const bool down = args.at(0) == "down";
                    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                    e.button.button = SDL_BUTTON_LEFT;
                    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
                    // Aims at the centre, halves it for the window and turns y round, because the
                    // window counts down from the top. A rectangle at (100, 300) of 200 x 100
                    // gives x = 200 / 2 = 100 and y = (1920 - 350) / 2 = 785.
                    e.button.x = static_cast<int>((r.x + r.width / 2) / 2);
                    e.button.y = static_cast<int>((1920 - (r.y + r.height / 2)) / 2);
                    // SDL copies the event into its queue, so the local may go out of scope. The
                    // window sees it when it next handles events, which is why the scripts run
                    // frames after each such command.
                    SDL_PushEvent(&e);
                    return std::nullopt;
                });
            // `f1`: the developer overlay's key, as the keyboard sends it.
            frontEnd.runner().commands().Add(
                "f1", "f1  press F1",
                [](const std::vector<std::string>&,
                   app::CommandContext&) -> std::optional<std::string> {
                    SDL_Event e{};
                    e.type = SDL_KEYDOWN;
                    e.key.state = SDL_PRESSED;
                    e.key.keysym.sym = SDLK_F1;
                    SDL_PushEvent(&e);
                    return std::nullopt;
                });
            // `key NAME`: a key as the keyboard sends it ("P", "M", "F1").
            frontEnd.runner().commands().Add(
                "key", "key NAME  press a key",
                [](const std::vector<std::string>& args,
                   app::CommandContext&) -> std::optional<std::string> {
                    // SDL's own key names are used, and a misspelt one stops the script with an
                    // error instead of silently pressing nothing.
                    const SDL_Keycode key = SDL_GetKeyFromName(args.at(0).c_str());
                    if (key == SDLK_UNKNOWN)
                        return "no key " + args.at(0);
                    SDL_Event e{};
                    e.type = SDL_KEYDOWN;
                    e.key.state = SDL_PRESSED;
                    e.key.keysym.sym = key;
                    SDL_PushEvent(&e);
                    return std::nullopt;
                });
            std::istringstream in(script);
            code = frontEnd.Run(&in);
        }
        out = output.str();
        return code;
    }
};

// Each copy ends with a newline, so script text can be appended directly: "tap" twice gives
// "tap\ntap\n".
std::string Repeat(const std::string& line, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += line + "\n";
    return s;
}

// Runs the tool that lies beside the game's program, with the source folder as working directory.
// The shell splits the command into its words. A failed ASSERT leaves this helper but not the test
// that called it.
void Vaultkeep(const std::filesystem::path& dataDir, const std::string& command) {
    const auto tool = std::filesystem::path(MINTPRESS_BIN).parent_path() / "vaultkeep";
    const auto r = testrun::RunShell("cd " + SOURCE.string() + " && " + tool.string() +
                                     " --data-dir " + dataDir.string() + " " + command);
    ASSERT_EQ(r.exitCode, 0) << command << ": " << r.text;
}

}  // namespace

TEST(WindowStagesTest, AFreshGameFromStartToBoostToOffline) {
    REQUIRE_X_SERVER();
    const auto dir = windowtest::FreshFolder("stages");
    // The watchdog looks often and waits long, so the offline panel stays up to be seen.
    auto scene = nlohmann::json::parse(std::ifstream(SOURCE / "config/scene.json"));
    // The change is made in a parsed copy and written to the test's own folder, so the config in
    // the source tree stays as it is.
    auto& watchdog = scene["startup"]["internetManager"];
    watchdog["isInternetCheckerEnabled"] = true;
    // The script waits 1.5 seconds with the network off, room for about three looks at this
    // interval, while the grace period is far from over.
    watchdog["checkInterval"] = 0.5;
    watchdog["gracePeriod"] = 120;
    std::ofstream(dir / "scene.json") << scene.dump();

    StageRun run;
    run.options.dataDir = dir / "data";
    run.options.sceneFile = dir / "scene.json";
    run.options.deviceFile = SOURCE / "config/device/default.json";
    run.options.economyFile = windowtest::EarlyOfferEconomy(dir, 8);

    run.checks["start"] = [](app::GameWindow& w, engine::World&) {
        const auto& list = w.lastPainted();
        // Each entry must equal a whole painted text; the escape in the middle is the arrow
        // between the present value and the next.
        for (const char* text :
             {"$10", "1/50", "4.0\u21922.5 s", "$1\u2192$2", "x1.00\u2192x2.00", "$5", "TAP!"})
            EXPECT_TRUE(TextOp(list, text)) << "start: " << text;
        EXPECT_FALSE(TextOp(list, "VIB")) << "an icon, not a word";
    };
    // Captures the run by reference to read its recorder. That works because the run owns the
    // check and outlives each call to it.
    run.checks["after-purchases"] = [&](app::GameWindow& w, engine::World&) {
        EXPECT_TRUE(TextOp(w.lastPainted(), "$20")) << "the next printer's price";
        EXPECT_FALSE(TextOp(w.lastPainted(), "2/50")) << "the hint takes the count's row";
        EXPECT_TRUE(run.recorder.Heard("tap"));
        EXPECT_TRUE(run.recorder.Heard("purchase"));
        EXPECT_TRUE(TextOp(w.lastPainted(), "merge first"))
            << "the printer button says why it is disabled";
    };
    run.checks["stamped"] = [&](app::GameWindow& w, engine::World&) {
        EXPECT_TRUE(run.recorder.Heard("stamp"));
        EXPECT_TRUE(HasTextStartingWith(w.lastPainted(), "+$")) << "a floating number";
    };
    run.checks["after-merge"] = [&](app::GameWindow& w, engine::World&) {
        EXPECT_TRUE(run.recorder.Heard("merge"));
        EXPECT_TRUE(TextOp(w.lastPainted(), "1/50"));
        EXPECT_FALSE(TextOp(w.lastPainted(), "merge first"));
    };
    run.checks["reward-window"] = [](app::GameWindow& w, engine::World& world) {
        auto* window = world.FindFirstObjectByType<game::IntersetialWindowManager>(true);
        ASSERT_TRUE(window && window->IsOpen());
        // Both can be pressed at this stage, so neither may cover the other.
        EXPECT_FALSE(
            Overlap(ScreenRectOf(world, "reward_close"), ScreenRectOf(world, "double_income")));
        // Opaque: a bare corner of the panel is the panel's colour, whatever lies behind.
        const auto pic = windowtest::ReadPng(StageFolder() / "reward-window.png");
        ASSERT_TRUE(pic);
        const auto panel = ScreenRectOf(world, "RewardWindow");
        // Samples 40 canvas pixels inside the panel's left edge at half its height. The result is
        // in window pixels with y turned round, the same conversion as the mouse command makes.
        const int x = static_cast<int>((panel.x + 40) / 2);
        const int y = static_cast<int>((1920 - (panel.y + panel.height / 2)) / 2);
        const auto p = pic->At(x, y);
        // A tolerance of 3 in each channel allows for rounding, but a panel that let the scene
        // shine through would leave this range.
        EXPECT_NEAR(p.r, 31, 3);
        EXPECT_NEAR(p.g, 38, 3);
        EXPECT_NEAR(p.b, 66, 3);
        EXPECT_TRUE(TextOp(w.lastPainted(), "$2.5K"));
    };
    run.checks["rewarded-ad"] = [](app::GameWindow& w, engine::World&) {
        EXPECT_TRUE(HasTextStartingWith(w.lastPainted(), "Reward in"));
    };
    run.checks["boost"] = [&](app::GameWindow& w, engine::World& world) {
        auto* boost = world.FindFirstObjectByType<game::DoubleIncomeButton>(true);
        ASSERT_TRUE(boost && boost->isDouble);
        const auto& list = w.lastPainted();
        // The time left depends on the run, so the expected text is taken from the button itself
        // and then looked up among the painted texts.
        const DrawOp* clock = TextOp(list, boost->txt->text);
        ASSERT_TRUE(clock) << "the boost's clock";
        EXPECT_EQ(clock->color.a, 1) << "drawn as active, not dimmed";
        EXPECT_GT(clock->color.r, 0.95f);
        const DrawOp* label = TextOp(list, "x2\nINCOME");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->color.a, 1);
        EXPECT_TRUE(TextOp(list, "x2")) << "the money's x2 mark";
        EXPECT_TRUE(run.recorder.Heard("reward"));
    };
    run.checks["interstitial"] = [](app::GameWindow& w, engine::World&) {
        EXPECT_TRUE(TextOp(w.lastPainted(), "Interstitial ad"));
        EXPECT_FALSE(TextOp(w.lastPainted(), "LEVEL UP!")) << "nothing over the ad";
    };
    // A held button is drawn pressed down onto its lip.
    auto faceOf = [](app::GameWindow& w, engine::World& world, const std::string& name) {
        // The face is recognised as a rectangle with the button's exact left edge and width but
        // less height. Comparing floats for equality needs the painter to take these values from
        // the same rectangle unchanged.
        const Rect r = ScreenRectOf(world, name);
        for (auto& op : w.lastPainted().ops())
            if (op.kind == DrawOp::Kind::Rect && op.rect.x == r.x && op.rect.width == r.width &&
                op.rect.height < r.height)
                return op.rect.y - r.y;  // how far the face stands on its lip
        ADD_FAILURE() << "no face on " << name;
        // With -1 the check for a pressed face and the one for a raised face both fail, so a
        // missing face cannot pass for either.
        return -1.0f;
    };
    run.checks["held"] = [&](app::GameWindow& w, engine::World& world) {
        EXPECT_EQ(faceOf(w, world, "double_income"), 0) << "pressed";
        EXPECT_GT(faceOf(w, world, "income"), 0) << "the others stand up";
    };
    run.checks["overlay"] = [](app::GameWindow& w, engine::World& world) {
        ASSERT_TRUE(w.overlayShown());
        const auto* bank = world.FindFirstObjectByType<game::Bank>(true);
        // The text is read from the bank because the amount depends on the taps and stamps before
        // this stage.
        const DrawOp* money = TextOp(w.lastPainted(), bank->moneyText->text);
        ASSERT_TRUE(money);
        const DrawOp* status = TextOp(w.lastPainted(), "network on");
        ASSERT_TRUE(status);
        // The overlay's panel is the last rectangle under its first status line.
        const DrawOp* panel = nullptr;
        // The list is in drawing order, so the last rectangle before the status line is the one it
        // was drawn on. The line is recognised by its address, which is why both lookups must use
        // the same painted list.
        for (auto& op : w.lastPainted().ops()) {
            if (&op == status)
                break;
            if (op.kind == DrawOp::Kind::Rect)
                panel = &op;
        }
        ASSERT_TRUE(panel);
        EXPECT_TRUE(Inside(status->extent, panel->rect));
        EXPECT_FALSE(Overlap(panel->rect, money->extent)) << "the money stays readable";
    };
    run.checks["vibration-off"] = [](app::GameWindow&, engine::World& world) {
        // The off stroke crosses the icon: red in its middle.
        const auto pic = windowtest::ReadPng(StageFolder() / "vibration-off.png");
        ASSERT_TRUE(pic);
        const auto icon = ScreenRectOf(world, "vibration");
        // The pixel at the icon's centre, converted to window pixels. The two bounds ask for
        // strong red with little green, which a white or grey icon would not meet.
        const auto p = pic->At(static_cast<int>((icon.x + icon.width / 2) / 2),
                               static_cast<int>((1920 - (icon.y + icon.height / 2)) / 2));
        EXPECT_GT(p.r, 180);
        EXPECT_LT(p.g, 100);
    };
    run.checks["offline"] = [](app::GameWindow& w, engine::World&) {
        EXPECT_TRUE(HasTextStartingWith(w.lastPainted(), "No internet connection."));
    };

    // The stages share one game, so their order matters: the first taps pay for the printer, the
    // next thirty for the merge, and the boost follows from a rewarded ad. The F1 key is sent
    // twice so that the overlay is gone before the reward window is checked. The time scale is put
    // back to 1 before the interstitial's picture.
    std::string script = "wait 1.5\nstage start\n" + Repeat("tap", 12) +
                         "press add_printer\nframes 3\nstage after-purchases\nawait stamp\n"
                         "stage stamped\n" +
                         Repeat("tap", 30) +
                         "press merge\nframes 6\nstage after-merge\n"
                         // released over another button: no click
                         "mouse down double_income\nframes 2\nstage held\nmouse up income\n"
                         "frames 2\nf1\nframes 2\n" +
                         "stage overlay\nf1\nframes 2\n" +
                         "wait 5\nstage reward-window\npress reward_claim\nwait 0.5\n"
                         "stage rewarded-ad\nad rewarded reward\npress ad_close\nwait 3\n"
                         "press double_income\nwait 0.3\nad rewarded reward\npress ad_close\n"
                         "wait 1\nstage boost\ntimescale 10\nwait 6.6\ntimescale 1\nwait 0.5\n"
                         "stage interstitial\npress ad_close\nwait 0.3\npress vibration\nframes 2\n"
                         "stage vibration-off\nnetwork off\nwait 1.5\n"
                         "stage offline\nnetwork on\n";
    // A failure prints the last 2000 characters of the output; a shorter output is printed whole,
    // since starting beyond its length would throw.
    ASSERT_EQ(run.Run(script), 0) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000
                                                                          : 0);
    EXPECT_EQ(run.stagesSeen.size(), 12u);
    // A failed ASSERT above returns before this line, so the folder then stays on disk.
    std::filesystem::remove_all(dir);
}

TEST(WindowStagesTest, TheConsentFormFits) {
    REQUIRE_X_SERVER();
    const auto dir = windowtest::FreshFolder("stage-consent");
    StageRun run;
    run.options.dataDir = dir / "data";
    // This device file makes the consent form appear; the script photographs it before accepting,
    // and the wait that follows lets the game run on after the answer.
    run.options.deviceFile = SOURCE / "config/device/consent-form.json";
    run.checks["consent-form"] = [](app::GameWindow& w, engine::World&) {
        EXPECT_TRUE(TextOp(w.lastPainted(), "Do not consent"));
    };
    ASSERT_EQ(run.Run("wait 1\nstage consent-form\npress consent_accept\nwait 0.5\n"), 0);
    EXPECT_EQ(run.stagesSeen.size(), 1u);
    std::filesystem::remove_all(dir);
}

TEST(WindowStagesTest, WithoutAnAdBothRewardButtonsSaySo) {
    REQUIRE_X_SERVER();
    const auto dir = windowtest::FreshFolder("stage-no-fill");
    StageRun run;
    run.options.dataDir = dir / "data";
    run.options.deviceFile = SOURCE / "config/device/no-fill.json";
    run.checks["no-ad"] = [](app::GameWindow& w, engine::World& world) {
        // The offer has to stay open after the failed claim, because its button is where the
        // second message is looked for.
        ASSERT_TRUE(world.FindFirstObjectByType<game::IntersetialWindowManager>(true)->IsOpen());
        int hints = 0;
        for (auto* op : Texts(w.lastPainted())) {
            if (op->text != "no ad available")
                continue;
            // Uses the measured extent and not the box, since a box may be wider than its words
            // and reach over the button without the text doing so.
            ++hints;
            // beside its button, not over it
            EXPECT_FALSE(Overlap(op->extent, ScreenRectOf(world, "reward_claim")));
        }
        EXPECT_GE(hints, 1) << "x2 INCOME";
        const auto claim = ScreenRectOf(world, "reward_claim");
        // The hint beside the other button and the words on the claim button are separate texts,
        // so the second is recognised by its place: its box must start within the button and end
        // by its right edge, with half a pixel of slack.
        bool faceSaysSo = false;
        for (auto* op : Texts(w.lastPainted()))
            faceSaysSo =
                faceSaysSo || (op->text == app::RewardPopup::NO_AD_TEXT && op->rect.x >= claim.x &&
                               op->rect.y >= claim.y &&
                               op->rect.x + op->rect.width <= claim.x + claim.width + 0.5f);
        EXPECT_TRUE(faceSaysSo) << "the window's claim button says so on its face";
    };
    // Set after the check was added but still in time, as the options are read when Run builds the
    // game.
    run.options.economyFile = windowtest::EarlyOfferEconomy(dir, 4);
    ASSERT_EQ(run.Run("wait 5\npress reward_claim\nframes 2\nstage no-ad\n"), 0);
    EXPECT_EQ(run.stagesSeen.size(), 1u);
    std::filesystem::remove_all(dir);
}

// A shortcut's notice shows low on the play field, never over a price or the ad banner.
TEST(WindowStagesTest, ANoticeLeavesThePricesReadable) {
    REQUIRE_X_SERVER();
    const auto dir = windowtest::FreshFolder("stage-notice");
    StageRun run;
    run.options.dataDir = dir / "data";
    run.checks["notice"] = [](app::GameWindow& w, engine::World& world) {
        const DrawOp* notice = TextOp(w.lastPainted(), "paused");
        ASSERT_TRUE(notice);
        // Each of these must be on screen, because ScreenRectOf reports a missing one as a
        // failure. The script's first wait gives the banner time to appear.
        for (const char* name : {"add_printer", "merge", "speed", "bill", "income", "BannerAdView"})
            EXPECT_FALSE(Overlap(notice->extent, ScreenRectOf(world, name))) << name;
    };
    // The notice is photographed three frames after the key, while it is still showing.
    ASSERT_EQ(run.Run("wait 3\nkey P\nframes 3\nstage notice\nkey P\nframes 2\n"), 0) << run.out;
    EXPECT_EQ(run.stagesSeen.size(), 1u);
    std::filesystem::remove_all(dir);
}

TEST(WindowStagesTest, ALateGameSaveReadsWellAndTheLargestValuesFit) {
    REQUIRE_X_SERVER();
    const auto dir = windowtest::FreshFolder("stage-late");
    // The save is written by the tool before a game opens this folder, so the game starts from it
    // as from a real one.
    const auto data = dir / "data";
    // Level 22, a second from its end; fourteen printers of $10; 250K in the bank.
    std::vector<std::string> seed = {"set flo Money 250000",      "set int CurrentLevel 22",
                                     "set flo RemainingTime 0.5", "set int Printers 14",
                                     "set flo IncomeValue 5.4",   "set flo AddPrinterPrice 105000",
                                     "set flo MergePrice 117000", "set flo SpeedPrice 125000",
                                     "set flo BillPrice 182500",  "set flo IncomePrice__ 147500"};
    // Runs to 14 to match the Printers value above; each printer needs its value and its timer.
    // That adds 28 commands to the ten above.
    for (int i = 1; i <= 14; ++i) {
        seed.push_back("set int Printer" + std::to_string(i) + "Value 10");
        seed.push_back("set flo Printer" + std::to_string(i) + "Timer 0.6");
    }
    for (auto& line : seed)
        Vaultkeep(data, line);

    StageRun run;
    run.options.dataDir = data;
    run.options.deviceFile = SOURCE / "config/device/default.json";
    run.checks["late-game"] = [&](app::GameWindow& w, engine::World&) {
        const auto& list = w.lastPainted();
        EXPECT_TRUE(TextOp(list, "14/50"));
        EXPECT_TRUE(TextOp(list, "$182.5K"));
        // Half a second was left on level 22 and the script waits 2.2 seconds, so the level ends
        // on its own before the picture.
        EXPECT_TRUE(run.recorder.Heard("level up"));
        EXPECT_TRUE(TextOp(list, "LEVEL 23")) << "the level-up banner";
        // The printers' labels are world labels: none may run into another.
        std::vector<Rect> labels;
        for (auto* op : Texts(list))
            if (op->text == "$10" && op->rect.width == 0)
                labels.push_back(op->extent);
        // Makes sure the comparison below has something to compare: ten labels give 45 pairs, all
        // fourteen give 91.
        EXPECT_GE(labels.size(), 10u);
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(Overlap(labels[i], labels[j])) << "labels " << i << " and " << j;
    };
    // The largest values the game can show: shrunk to fit, never wrapped or clipped.
    run.checks["largest-values"] = [](app::GameWindow& w, engine::World&) {
        const auto& list = w.lastPainted();
        // Both forms of the amount are expected although the command sets the same text on the
        // bank and the buttons: the dollar sign is added to a price when it is painted.
        for (const char* text : {"2500B", "LEVEL 1200000", "$2500B", "101:40"})
            EXPECT_TRUE(TextOp(list, text)) << text;
        const DrawOp* money = TextOp(list, "2500B");
        ASSERT_TRUE(money);
        // Stricter than the general fitting check, which allows half a pixel on each side.
        EXPECT_LE(money->extent.width, money->rect.width);
    };
    // `largest` (this test's own command) sets the texts to the largest the game can show.
    const std::string script = "wait 2.2\nstage late-game\nlargest\nstage largest-values\n";
    // Repeats the setup of StageRun::Run in a lambda called on the spot, because this test adds a
    // command of its own. It still uses the run's options, checks and recorder, and the game and
    // window are gone when the code is returned.
    const int code = [&] {
        std::ostringstream output;
        int result = -1;
        app::GameApp game(run.options, app::DesktopPlatform());
        app::WindowFrontEnd frontEnd(game, output, PhoneWindow());
        auto& window = frontEnd.window();
        const auto listening = run.recorder.Listen(window.feedback());
        frontEnd.runner().commands().Add(
            "stage", "stage NAME",
            [&](const std::vector<std::string>& args,
                app::CommandContext& ctx) -> std::optional<std::string> {
                const auto file = StageFolder() / (args.at(0) + ".png");
                if (auto error = window.Screenshot(file))
                    return *error;
                run.stagesSeen.push_back(args.at(0));
                ExpectTextsFit(window.lastPainted(), args.at(0));
                // Looks the check up without testing that it exists, so each stage in this script
                // needs an entry; calling an empty one would throw.
                run.checks[args.at(0)](window, ctx.app.world());
                return std::nullopt;
            });
        frontEnd.runner().commands().Add(
            "largest", "largest",
            [](const std::vector<std::string>&,
               app::CommandContext& ctx) -> std::optional<std::string> {
                auto& world = ctx.app.world();
                auto* bank = world.FindFirstObjectByType<game::Bank>(true);
                // Writes to the text objects alone. The bank's amount, the level and the prices
                // stay as they were.
                bank->moneyText->text = game::Bank::FormatMoney(2.5e12f);
                world.FindFirstObjectByType<game::LevelManager>(true)->levelText->text =
                    "LEVEL 1200000";
                for (auto* object : world.Objects())
                    if (auto* b = object->GetComponent<game::UpgradeButton>()) {
                        b->priceText->text = game::Bank::FormatMoney(2.5e12f);
                        // A button may have no info text, so the pointer is tested first.
                        if (b->infoText)
                            b->infoText->text = "MAX";
                    }
                auto* boost = world.FindFirstObjectByType<game::DoubleIncomeButton>(true);
                // The clock's object has to be active to be painted, and no boost is running in
                // this save to switch it on.
                boost->txt->gameObject()->SetActive(true);
                boost->txt->text = "101:40";
                return std::nullopt;
            });
        std::istringstream in(script);
        result = frontEnd.Run(&in);
        return result;
    }();
    EXPECT_EQ(code, 0);
    // Both stages must have been reached; an error from one of their screenshots would leave the
    // count short.
    EXPECT_EQ(run.stagesSeen.size(), 2u);
    std::filesystem::remove_all(dir);
}

#endif  // MINTPRESS_WINDOW
