// The game's screen drawn without any platform: a recording canvas with a fixed-pitch text
// measure stands in for a front end, and what was drawn at each stage of a game is checked
// against the game's own state.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProgramRun.h"
#include "TipJarKind.h"
#include "app/GameApp.h"
#include "app/Platform.h"
#include "app/headless/HeadlessRunner.h"
#include "app/present/DevOverlay.h"
#include "app/present/GameHudSkin.h"
#include "app/present/GameScreen.h"
#include "app/present/RepaintGate.h"
#include "app/present/RewardPopup.h"
#include "app/present/ScenePainter.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "game/MoneyFormat.h"
#include "game/ad/DoubleIncomeButton.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"
#include "game/buttons/UpgradeKinds.h"
#include "game/buttons/Upgrades.h"
#include "game/level/LevelManager.h"
#include "game/printer/PrinterManager.h"
#include "game/printer/PrintersManager.h"

namespace {

using app::DrawOp;
using Rect = engine::RectTransform::Rect;

// A front end that keeps what it was asked to draw: texts measure 0.6 em a character and
// 1.2 em a line.
class RecordingCanvas : public app::Canvas, public app::TextMeasure {
  public:
    // Width comes from the byte count of the longest line and height from the line count, in whole
    // numbers throughout: at pixel size 24 a character is 24 * 6 / 10 = 14 wide. Counting bytes
    // means that a UTF-8 arrow measures as three characters. The two unnamed flags do not change
    // the result.
    std::optional<Size> Measure(const std::string& text, int pixelSize, bool, int wrapWidth,
                                bool) override {
        // At pixel size 1 the division gives 0, so the floor of 1 keeps text from measuring as
        // having no width.
        const int advance = std::max(1, pixelSize * 6 / 10);
        int lines = 0, longest = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            int width = static_cast<int>(line.size()) * advance;
            // Wrapping is by width alone, not at word breaks. A 300 wide line in a 140 wide wrap
            // takes (300 + 139) / 140 = 3 lines and reports the full 140. A wrapWidth of 0 or less
            // turns wrapping off.
            if (wrapWidth > 0 && width > wrapWidth) {
                lines += (width + wrapWidth - 1) / wrapWidth;
                width = wrapWidth;
            } else {
                ++lines;
            }
            longest = std::max(longest, width);
        }
        // Empty text yields no line from getline, so the max still gives it the height of one. The
        // height of a line is cut to a whole number before it is multiplied: 24 * 12 / 10 = 28, so
        // three lines are 84 high.
        return Size{longest, pixelSize * 12 / 10 * std::max(lines, 1)};
    }
    // Keeps a copy of the list, so a check can read the frame after painting has finished. DrawOp
    // pointers that the helpers below take from it hold only until the next Replay replaces the
    // list.
    void Replay(const app::DisplayList& list, const app::CanvasView&) override { replayed = list; }

    app::DisplayList replayed;
};

// Half a unit of slack on each side absorbs rounding in the layout. An inner rectangle that starts
// at 9.6 still counts as inside an outer one that starts at 10.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.width <= outer.x + outer.width + 0.5f &&
           inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

// Returns the first op whose text matches exactly and whose layout rectangle, not its measured
// extent, lies in the area. The pointer goes into the list itself, which lets a caller work out
// the op's place in the drawing order.
const DrawOp* TextIn(const app::DisplayList& list, const std::string& text, const Rect& area) {
    for (const auto& op : list.ops())
        if (op.kind == DrawOp::Kind::Text && op.text == text && Inside(op.rect, area))
            return &op;
    return nullptr;
}

// Asks for a strong green that is also well above the red, so a grey such as (0.6, 0.6, 0.6) fails
// although its green passes 0.5. Blue is not looked at.
bool IsGreen(engine::Color c) {
    return c.g > 0.5f && c.g > c.r + 0.3f;
}

// The button's face: the rectangle over its lip, as wide as the button and a lip lower.
const DrawOp* FaceOf(const app::DisplayList& list, const Rect& r) {
    const DrawOp* face = nullptr;
    // Later ops are painted over earlier ones, so the last match is the face that shows. For a
    // button 120 high, a face must be higher than 100 and lower than 120, which leaves out the
    // full-size rectangle behind it; the alpha test leaves out translucent shades.
    for (const auto& op : list.ops())
        if (op.kind == DrawOp::Kind::Rect && op.rect.x == r.x && op.rect.width == r.width &&
            op.rect.height < r.height && op.rect.height > r.height - 20 && op.color.a == 1)
            face = &op;
    return face;
}

// What the player must see of the game as it is now: the balance, and each upgrade's price
// on a green face while it can be bought, on a slate one while it cannot.
void ExpectDrawnAsTheGameIs(engine::World& world, const app::DisplayList& list,
                            const std::string& stage) {
    SCOPED_TRACE(stage);
    const auto* bank = world.FindFirstObjectByType<game::Bank>(true);
    // This ASSERT returns from this helper alone. The calling stage handler goes on, and the
    // script with it.
    ASSERT_TRUE(bank);
    const Rect screen{0, 0, static_cast<float>(engine::Screen::width()),
                      static_cast<float>(engine::Screen::height())};
    EXPECT_TRUE(TextIn(list, game::FormatMoney(bank->money), screen))
        << "the balance " << game::FormatMoney(bank->money);
    int buttons = 0;
    for (auto* object : world.Objects()) {
        const auto* upgrade = object->GetComponent<game::UpgradeButton>();
        if (!upgrade || !object->activeInHierarchy())
            continue;
        ++buttons;
        SCOPED_TRACE(object->name());
        const Rect r = object->GetComponent<engine::RectTransform>()->ScreenRect();
        // An upgrade at its max has nothing left to buy, so no price is looked for. Its face is
        // still compared with the state of its button below.
        if (!upgrade->isMax) {
            EXPECT_TRUE(TextIn(list, "$" + game::FormatMoney(upgrade->price), r))
                << "its price " << upgrade->price;
        }
        const DrawOp* face = FaceOf(list, r);
        ASSERT_TRUE(face) << "no face drawn";
        // Compares both ways: a green face on a button that cannot be pressed fails just as a
        // slate face on one that can.
        EXPECT_EQ(IsGreen(face->color), upgrade->button->interactable);
    }
    // Without this count the loop would pass when no button was found at all. The expected number
    // comes from the upgrade table, so a kind registered by a test raises it too.
    EXPECT_EQ(buttons, static_cast<int>(game::UpgradeKinds::Shown().size()));
}

// The shipped game, with its store in memory.
app::AppOptions Shipped(const std::filesystem::path& dir) {
    const std::filesystem::path config = std::filesystem::path(MINTPRESS_SOURCE_DIR) / "config";
    app::AppOptions options;
    // Tests adapt the result by replacing single paths afterwards: the economy file for other
    // prices, the device file for a device without ads.
    options.dataDir = dir / "data";
    options.productFile = config / "product.json";
    options.sceneFile = config / "scene.json";
    options.deviceFile = config / "device/default.json";
    options.economyFile = config / "economy.json";
    return options;
}

// The game in this process with its screen, painted onto a recording canvas.
struct PaintedGame {
    // Members are built in the order they are declared, not in the order of this list. `out` is
    // declared before `runner` and so already exists when the runner is given it, and `view` reads
    // the screen size after the game has been built.
    explicit PaintedGame(const app::AppOptions& options)
        : game(options, app::MemoryPlatform()),
          runner(game, out),
          screen(game.world(), game.simulated().device),
          view(app::CanvasView::Fit(540, 960, engine::Screen::width(), engine::Screen::height())) {}
    // The hook holds pointers to this object, and `game` is declared first and so destroyed last.
    // Clearing the hook here keeps it from being called once the canvas, screen and list are gone.
    // It also covers a test that installs a hook over its own local variables.
    ~PaintedGame() { game.world().onDraw = nullptr; }
    // A copy would leave the hook pointing at the members of the first object.
    PaintedGame(const PaintedGame&) = delete;
    PaintedGame& operator=(const PaintedGame&) = delete;

    // Every frame the world draws is painted and replayed onto the canvas.
    void PaintEveryFrame() {
        // The order matters: Paint fills `list`, then Replay copies it into `canvas.replayed`.
        // Checks read that copy, which is the last complete frame.
        game.world().onDraw = [this] {
            screen.Paint(list, canvas, view);
            canvas.Replay(list, view);
        };
    }
    // The end of what the run printed, for a failure's message.
    std::string Tail() const {
        const std::string text = out.str();
        // A text of 2000 characters is cut to start at 500. The comparison comes first because for
        // a shorter text the unsigned subtraction would wrap round to a huge offset.
        return text.substr(text.size() > 1500 ? text.size() - 1500 : 0);
    }

    app::GameApp game;
    std::ostringstream out;
    app::HeadlessRunner runner;
    RecordingCanvas canvas;
    app::GameScreen screen;
    app::CanvasView view;
    app::DisplayList list;
};

// Drives one game by script through six stages. The added `stage` command runs the check in the
// middle of the script, while the world and the last painted frame still belong together.
TEST(ScreenTest, EachStageIsDrawnAsTheGameStandsWithoutAnyPlatform) {
    const auto dir = testrun::FreshFolder("screen");
    const app::AppOptions options = Shipped(dir);
    engine::LogCapture quiet;
    std::vector<std::string> stages;
    {
        // The inner block ends the game before its data folder is removed. The log capture is
        // declared outside it and so outlives the game.
        PaintedGame g(options);
        g.PaintEveryFrame();
        g.runner.commands().Add("stage", "stage NAME  check what was drawn",
                                [&](const std::vector<std::string>& args,
                                    app::CommandContext& ctx) -> std::optional<std::string> {
                                    stages.push_back(args.at(0));
                                    // A failed check is recorded by the test framework while the
                                    // handler still returns nullopt, so the later stages are
                                    // checked as well.
                                    ExpectDrawnAsTheGameIs(ctx.app.world(), g.canvas.replayed,
                                                           args.at(0));
                                    return std::nullopt;
                                });
        std::string script = "wait 4\nstage start\n";
        for (int i = 0; i < 12; ++i)
            script += "tap\n";
        // Two frames run between a press and its stage, so that the frame being checked was
        // painted after the press took effect. Without them the check could compare new game state
        // with an old picture.
        script +=
            "frames 2\nstage tapped\npress add_printer\nframes 2\nstage bought\n"
            "wait 4\nstage printed\n";
        // Taps earn money, and these thirty help to pay for the merge, speed and income presses
        // that follow.
        for (int i = 0; i < 30; ++i)
            script += "tap\n";
        script +=
            "press merge\nframes 2\nstage merged\npress speed\npress income\nframes 2\n"
            "stage upgraded\n";
        std::istringstream in(script);
        EXPECT_EQ(g.runner.Run(in), 0) << g.Tail();
    }
    // start, tapped, bought, printed, merged and upgraded: the count shows that no stage was
    // skipped, since a check that never ran cannot fail.
    EXPECT_EQ(stages.size(), 6u);
    std::filesystem::remove_all(dir);
}

// The screen draws a sixth upgrade from the upgrade table alone: its title, and its price on
// a face that shows whether it can be bought.
TEST(ScreenTest, ASixthUpgradeIsDrawnFromTheTableAlone) {
    // Must come before the game is built, so that the scene and UpgradeKinds::Shown() both include
    // the new kind. ExpectDrawnAsTheGameIs then wants six buttons instead of the usual five.
    const game::UpgradeKinds::Registration registered(testrun::TIP_JAR);
    const auto dir = testrun::FreshFolder("screen");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the game reads it. The balance starts at 2, below the price of 7; the eight taps later in
    // the script, at 1 each, carry it past that price for the second stage.
    std::ofstream(dir / "economy.json") << R"({"startingMoney": 2,
        "upgrades": {"tip_jar": {"startPrice": 7, "finalStep": 50}}})";
    app::AppOptions options = Shipped(dir);
    options.economyFile = dir / "economy.json";
    engine::LogCapture quiet;
    int checked = 0;
    {
        PaintedGame g(options);
        g.PaintEveryFrame();
        g.runner.commands().Add(
            "stage", "stage NAME  check what was drawn",
            [&](const std::vector<std::string>& args,
                app::CommandContext& ctx) -> std::optional<std::string> {
                ExpectDrawnAsTheGameIs(ctx.app.world(), g.canvas.replayed, args.at(0));
                engine::GameObject* object = nullptr;
                // Objects() may still list destroyed objects, so these are passed over.
                for (auto* o : ctx.app.world().Objects())
                    if (!o->IsDestroyed() && o->name() == "tip_jar")
                        object = o;
                // An ASSERT would not compile here, because it returns nothing and this lambda has
                // to return a value. Hence the EXPECT followed by a plain test of the pointer.
                EXPECT_TRUE(object) << "no tip_jar button in the scene";
                if (object) {
                    const Rect r = object->GetComponent<engine::RectTransform>()->ScreenRect();
                    EXPECT_TRUE(TextIn(g.canvas.replayed, "TIPS", r)) << args.at(0);
                    EXPECT_GT(r.width, 0);
                }
                ++checked;
                return std::nullopt;
            });
        std::string script = "wait 2\nstage start\n";
        for (int i = 0; i < 8; ++i)
            script += "tap\n";
        script += "frames 2\nstage affordable\npress tip_jar\nframes 2\nstage bought\n";
        std::istringstream in(script);
        EXPECT_EQ(g.runner.Run(in), 0) << g.Tail();
    }
    // The three stages are start, affordable and bought.
    EXPECT_EQ(checked, 3);
    std::filesystem::remove_all(dir);
}

// A front end draws a frame only when it differs from the one shown: paused, nothing is new.
TEST(ScreenTest, PausedNothingNewIsDrawn) {
    const auto dir = testrun::FreshFolder("screen");
    const app::AppOptions options = Shipped(dir);
    engine::LogCapture quiet;
    {
        PaintedGame g(options);
        // The hook below asks this gate about each painted frame and counts those it would show.
        // Nothing is replayed, as the test needs the count and not the picture.
        app::RepaintGate gate;
        int shown = 0;
        g.game.world().onDraw = [&] {
            g.screen.Paint(g.list, g.canvas, g.view);
            shown += gate.ShouldShow(g.list) ? 1 : 0;
        };
        // At 60 frames a second this runs at least 90 + 30 = 120 frames. More than 20 of them must
        // be new, which shows that the gate does let changes through and that the zero below means
        // something.
        std::istringstream playing("wait 1.5\ntap\nframes 30\n");
        EXPECT_EQ(g.runner.Run(playing), 0);
        EXPECT_GT(shown, 20) << "playing, the printer and the floats move";
        // The first 120 paused frames let whatever the pause itself changed on screen be drawn.
        // The counter is reset only after them.
        std::istringstream paused("pause\nframes 120\n");
        EXPECT_EQ(g.runner.Run(paused), 0);
        shown = 0;
        // The pause carries over from the previous script because the same runner and game go on.
        // These 120 frames are the two seconds named in the message.
        std::istringstream still("frames 120\n");
        EXPECT_EQ(g.runner.Run(still), 0);
        EXPECT_EQ(shown, 0) << "two paused seconds drew something new";
    }
    std::filesystem::remove_all(dir);
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one spanning
// 0 to 10 and one starting at 10 give 10 < 10, which is false. There is no slack here as there is
// in Inside.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Gives the area an op really covers. A text uses its measured extent once it has one, because the
// layout rectangle can differ from the glyphs; a polygon is boxed from its points.
Rect BoxOf(const DrawOp& op) {
    if (op.kind != DrawOp::Kind::Polygon)
        return op.kind == DrawOp::Kind::Text && op.extent.width > 0 ? op.extent : op.rect;
    // The extremes start far outside the screen so that the first point replaces them: points (3,
    // 4) and (7, 1) give x 3, y 1, width 4, height 3. With no points the width and height stay
    // negative, and Overlap finds that such a box meets no ordinary rectangle.
    Rect r{1e9f, 1e9f, 0, 0};
    float right = -1e9f, top = -1e9f;
    for (auto p : op.points) {
        r.x = std::min(r.x, p.x);
        r.y = std::min(r.y, p.y);
        right = std::max(right, p.x);
        top = std::max(top, p.y);
    }
    return {r.x, r.y, right - r.x, top - r.y};
}

// The reward window is a pop-up: nothing of the game is drawn over it, the play field under
// it is dimmed, the button bar and the balance are not; with no ad its claim button says so.
TEST(ScreenTest, TheRewardWindowIsAPopUpOverADimmedFieldWithTheBarAndBalanceUncovered) {
    // Plays the same 27 seconds with and without ads on offer. The window has to look right both
    // times, and only the text on its claim button may differ.
    for (const bool fill : {true, false}) {
        const auto dir = testrun::FreshFolder("screen");
        engine::LogCapture quiet;
        {
            PaintedGame g(Shipped(dir));
            g.PaintEveryFrame();
            std::istringstream script(std::string(fill ? "" : "ads fill off\n") + "wait 27\n");
            EXPECT_EQ(g.runner.Run(script), 0);
            const auto* panel = app::RewardPopup::ShownPanel(g.game.world());
            ASSERT_TRUE(panel) << "the window opened";
            const Rect window = panel->GetComponent<engine::RectTransform>()->ScreenRect();
            const auto& ops = g.canvas.replayed.ops();
            // The size of the list stands for "not found". If several ops have the dim colour the
            // last one wins, as that is the one everything after it is drawn over.
            size_t dim = ops.size();
            for (size_t i = 0; i < ops.size(); ++i)
                if (ops[i].kind == DrawOp::Kind::Rect && ops[i].color == app::RewardPopup::DIM)
                    dim = i;
            ASSERT_LT(dim, ops.size()) << "the field is dimmed";
            // Parts of the window itself may reach a little past its panel. An op that touches the
            // window belongs to it if it stays within this margin of 24 units; one that reaches
            // further is taken for a piece of the game drawn on top.
            const Rect shade{window.x - 24, window.y - 24, window.width + 48, window.height + 48};
            // Starts after the dimming op because drawing order is list order: whatever came
            // earlier lies under the shade.
            for (size_t i = dim + 1; i < ops.size(); ++i) {
                if (Overlap(BoxOf(ops[i]), window)) {
                    EXPECT_TRUE(Inside(BoxOf(ops[i]), shade))
                        << "drawn over the window: '" << ops[i].text << "' op " << i;
                }
            }
            // The dimmed area is read from the op itself, so the balance and the buttons are
            // tested against what was really drawn.
            const Rect field = ops[dim].rect;
            auto* bank = g.game.world().FindFirstObjectByType<game::Bank>(true);
            ASSERT_TRUE(bank && bank->moneyText);
            EXPECT_FALSE(Overlap(
                field,
                bank->moneyText->gameObject()->GetComponent<engine::RectTransform>()->ScreenRect()))
                << "the balance is not dimmed";
            for (auto* object : g.game.world().Objects()) {
                if (object->GetComponent<game::UpgradeButton>() && object->activeInHierarchy()) {
                    EXPECT_FALSE(
                        Overlap(field, object->GetComponent<engine::RectTransform>()->ScreenRect()))
                        << object->name() << " is not dimmed";
                }
            }
            const auto* claim = TextIn(g.canvas.replayed, app::RewardPopup::NO_AD_TEXT, window);
            EXPECT_EQ(claim != nullptr, !fill) << (fill ? "an ad is ready" : "no ad can load");
            if (claim) {
                // TextIn returned a pointer into this same list, so subtracting the start of the
                // list gives the op's index. An index above `dim` means the text was painted after
                // the shade and is not darkened by it.
                EXPECT_GT(static_cast<size_t>(claim - ops.data()), dim) << "drawn over the button";
            }
        }
        std::filesystem::remove_all(dir);
    }
}

// Pointer input goes to the settings gear first, then to the game: a press on the gear
// opens its panel and never reaches the play field.
TEST(ScreenTest, ThePointerReachesTheGearBeforeTheGame) {
    const auto dir = testrun::FreshFolder("screen");
    const app::AppOptions options = Shipped(dir);
    engine::LogCapture quiet;
    {
        PaintedGame g(options);
        g.game.Start();
        // Kept short on purpose: 1.5 seconds and the four frames below stay under the 4 seconds a
        // printer needs for a note, so the exact comparisons of money see nothing but taps.
        g.runner.RunSeconds(1.5);
        auto* bank = g.game.world().FindFirstObjectByType<game::Bank>(true);
        ASSERT_TRUE(bank);
        const float before = bank->money;

        const Rect gear = app::SettingsPanel::GearButton();
        g.screen.PointerDown({gear.x + gear.width / 2, gear.y + gear.height / 2});
        // The pointer counts as held only when the press was passed on to the game, so false here
        // shows that the gear took it.
        EXPECT_FALSE(g.screen.pointerHeld());
        EXPECT_TRUE(g.screen.settingsGear().isOpen());
        // Gives the game two frames in which a press that wrongly got through would have earned
        // its money.
        g.runner.RunFrames(2);
        EXPECT_EQ(bank->money, before) << "the gear's press is not a tap";
        g.screen.PointerDown({10, 10});  // outside the panel: closes it
        EXPECT_FALSE(g.screen.settingsGear().isOpen());

        const engine::Vector2 field{engine::Screen::width() / 2.0f,
                                    engine::Screen::height() / 2.0f};
        g.screen.PointerDown(field);
        EXPECT_TRUE(g.screen.pointerHeld());
        // Press and release each get a frame of their own, so the game can see the pointer go down
        // before it comes up.
        g.runner.RunFrames(1);
        g.screen.PointerUp(field);
        g.runner.RunFrames(1);
        EXPECT_EQ(bank->money, before + 1) << "a tap on the play field";
    }
    std::filesystem::remove_all(dir);
}

// Takes the first live, active object of that name that has a rectangle. When there is none the
// failure is recorded and an empty rectangle comes back, so the caller's other checks still run
// and may fail as well.
Rect RectOf(engine::World& world, const std::string& name) {
    for (auto* object : world.Objects())
        if (!object->IsDestroyed() && object->activeInHierarchy() && object->name() == name)
            if (const auto* rect = object->GetComponent<engine::RectTransform>())
                return rect->ScreenRect();
    ADD_FAILURE() << "no " << name;
    return {};
}

// Unlike TextIn this goes by the measured extent, since its callers ask whether the glyphs
// collide. The pointers are good for as long as the list is left unchanged.
std::vector<const DrawOp*> TextsWithin(const app::DisplayList& list, const Rect& area) {
    std::vector<const DrawOp*> out;
    for (const auto& op : list.ops())
        if (op.kind == DrawOp::Kind::Text && !op.text.empty() && Inside(op.extent, area))
            out.push_back(&op);
    return out;
}

// The game with money to spare and every upgrade at $1, so that each stage is a few presses
// away; `change` edits the economy first.
app::AppOptions Rich(const std::filesystem::path& dir,
                     const std::function<void(nlohmann::json&)>& change = {}) {
    app::AppOptions options = Shipped(dir);
    auto economy = nlohmann::json::parse(std::ifstream(options.economyFile));
    economy["startingMoney"] = 300000;
    // Each entry is replaced whole, so any other key it had is dropped. The braces make a JSON
    // object because every element is a pair that begins with a string.
    for (auto& [name, upgrade] : economy["upgrades"].items())
        upgrade = {{"startPrice", 1}, {"priceSteps", nlohmann::json::array()}, {"finalStep", 1}};
    // Runs after the defaults above so that it can override them, as the run with a startingMoney
    // of 0 does.
    if (change)
        change(economy);
    // A caller may pass a subfolder that does not exist yet, such as dir / "poor", and opening the
    // file below would fail without it.
    std::filesystem::create_directories(dir);
    options.economyFile = dir / "rich.json";
    std::ofstream(options.economyFile) << economy.dump();
    return options;
}

// Plays a script with the screen painted every frame; `stage NAME` runs that stage's check on
// what was drawn last.
struct PaintedRun {
    using Check = std::function<void(engine::World&, const app::DisplayList&, app::GameScreen&)>;
    // Checks return void so that they can use ASSERT; a fatal failure then leaves that one check
    // and not the run. A stage with no entry here is still recorded in `seen`.
    std::map<std::string, Check> checks;
    // Names in the order they were reached. Tests compare its size with the number of stages in
    // their script, as a misspelt or skipped stage would otherwise pass unnoticed.
    std::vector<std::string> seen;

    // Builds a new game for each call, while `checks` and `seen` stay with this object.
    void Run(const app::AppOptions& options, const std::string& script) {
        engine::LogCapture quiet;
        PaintedGame g(options);
        g.PaintEveryFrame();
        g.runner.commands().Add("stage", "stage NAME  check what was drawn",
                                [&](const std::vector<std::string>& args,
                                    app::CommandContext& ctx) -> std::optional<std::string> {
                                    seen.push_back(args.at(0));
                                    SCOPED_TRACE(args.at(0));
                                    if (auto it = checks.find(args.at(0)); it != checks.end())
                                        it->second(ctx.app.world(), g.canvas.replayed, g.screen);
                                    return std::nullopt;
                                });
        std::istringstream in(script);
        EXPECT_EQ(g.runner.Run(in), 0) << g.Tail();
    }
};

// Presses that grow the row by `printers`, each at the top note (the first one included).
std::string TopNotePrinters(int printers, bool first = true) {
    std::string script;
    for (int n = 0; n < printers; ++n) {
        // With `first` true the printer already in the row counts as number one, so no add comes
        // before it: a call for 2 gives nine bills, an add and nine bills. With `first` false the
        // same call gives an add before each set of nine.
        if (n > 0 || !first)
            script += "press add_printer\n";
        // A new printer starts at $1 and each press raises it by $1, so nine bring it to $10.
        // Adding several without these presses would leave equal low notes, and the add button
        // would ask for a merge first.
        for (int i = 0; i < 9; ++i)
            script += "press bill\n";
    }
    return script;
}

// Must match the drawn texts exactly. A new reason on a button has to be added here, or
// ExpectEveryButtonSaysWhy will count none for it and fail.
const std::set<std::string> REASONS = {"merge first", "top note", "no pair", "all slots full",
                                       "top speed"};

// On every upgrade button: no text covers another (a badge never lies over the title), and a
// disabled button says why: a reason in a word or two, its tag marked when only the price
// stops it, or its finished look at its max.
void ExpectEveryButtonSaysWhy(engine::World& world, const app::DisplayList& list) {
    for (auto* object : world.Objects()) {
        const auto* b = object->GetComponent<game::UpgradeButton>();
        if (!b || !object->activeInHierarchy())
            continue;
        SCOPED_TRACE(object->name());
        const Rect r = object->GetComponent<engine::RectTransform>()->ScreenRect();
        const auto texts = TextsWithin(list, r);
        // Each pair of texts is compared once, by measured extent, so a label that is too long for
        // its place shows up as an overlap with its neighbour.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(Overlap(texts[i]->extent, texts[j]->extent))
                    << "\"" << texts[i]->text << "\" over \"" << texts[j]->text << "\"";
        std::vector<std::string> shown;
        for (auto* t : texts)
            shown.push_back(t->text);
        auto has = [&](const std::string& text) {
            return std::find(shown.begin(), shown.end(), text) != shown.end();
        };
        // Catches a finished look on a button that can still be bought; the branch below covers
        // the opposite case.
        EXPECT_FALSE(has("FULL") && !b->isMax);
        if (b->isMax) {
            EXPECT_TRUE(has("MAX") && has("FULL"));
            const DrawOp* face = FaceOf(list, r);
            ASSERT_TRUE(face);
            EXPECT_GT(face->color.b, face->color.g + 0.2f) << "its own colour, not slate";
            for (auto* t : texts)
                EXPECT_EQ(t->color.a, 1) << "\"" << t->text << "\" is not dimmed";
            // A button at its max is disabled too, but its finished look is the explanation, so it
            // is not asked for a reason.
            continue;
        }
        if (b->button->interactable)
            continue;
        int reasons = 0;
        for (auto& text : shown)
            reasons += REASONS.count(text);
        // The mark is recognised by colour alone: a strong red with almost no green, anywhere
        // inside the button.
        bool markedTag = false;
        for (const auto& op : list.ops())
            if (op.kind == DrawOp::Kind::Rect && Inside(op.rect, r) && op.color.r > 0.5f &&
                op.color.g < 0.2f)
                markedTag = true;
        // Exactly one explanation is wanted. Neither would leave the player guessing, and both
        // together would suggest that money could solve what it cannot.
        EXPECT_EQ(reasons + (markedTag ? 1 : 0), 1)
            << "one reason: a word or two, or a price it cannot pay";
        // A reason in words goes before the price. With $0 and a price of $1 the tag must be
        // marked, but on a merge button that says "no pair" it must not be, although the price
        // cannot be paid there either.
        EXPECT_EQ(markedTag, !b->bank->CheckMoney(b->price) && reasons == 0);
    }
}

TEST(ScreenTest, EveryControlSaysWhatItGivesAndWhyItCannot) {
    const auto dir = testrun::FreshFolder("screen");
    PaintedRun run;
    run.checks["start"] = [](engine::World& world, const app::DisplayList& list, app::GameScreen&) {
        ExpectEveryButtonSaysWhy(world, list);
        // What the next purchase gives, beside what there is now.
        EXPECT_TRUE(TextIn(list, "4.0\u21922.5 s", RectOf(world, "speed")));
        EXPECT_TRUE(TextIn(list, "$1\u2192$2", RectOf(world, "bill")));
        EXPECT_TRUE(TextIn(list, "x1.00\u2192x2.00", RectOf(world, "income")));
        // Merging has no figure of its own: it says what it does, or here why it cannot.
        EXPECT_TRUE(TextIn(list, "no pair", RectOf(world, "merge")));
        // The boost says how long it lasts.
        const Rect boost = RectOf(world, "double_income");
        // The label stands outside the button, so the search area reaches 40 units past its sides
        // and 80 above and below.
        EXPECT_TRUE(TextIn(list, "for 3 min",
                           {boost.x - 40, boost.y - 80, boost.width + 80, boost.height + 80}));
        // The balance: a coin with the currency sign beside it, the income per second under
        // it, neither touching the balance, the level's name or each other.
        const auto* bank = world.FindFirstObjectByType<game::Bank>(true);
        const DrawOp* balance = nullptr;
        const DrawOp* sign = nullptr;
        const DrawOp* perSecond = nullptr;
        const DrawOp* level = nullptr;
        for (const auto& op : list.ops()) {
            if (op.kind != DrawOp::Kind::Text)
                continue;
            // y grows upwards, so a lone "$" above 1500 is the sign near the top of the screen and
            // not one lower down. The length test on the "/s" branch has to come before the
            // substr, where size() - 2 would wrap round for a text of one character.
            if (op.text == bank->moneyText->text)
                balance = &op;
            else if (op.text == "$" && op.extent.y > 1500)
                sign = &op;
            else if (op.text.size() > 2 && op.text.substr(op.text.size() - 2) == "/s")
                perSecond = &op;
            else if (op.text == "LEVEL 1")
                level = &op;
        }
        ASSERT_TRUE(balance && sign && perSecond && level);
        // 1 / 4 * 1.00 = 0.25 a second, which is shown with one decimal as 0.3.
        EXPECT_EQ(perSecond->text, "+$0.3/s") << "one $1 printer every 4 s, times x1.00";
        EXPECT_LT(sign->extent.x + sign->extent.width, balance->extent.x) << "left of it";
        for (auto* a : {balance, sign, perSecond, level}) {
            for (auto* b : {balance, sign, perSecond, level}) {
                if (a != b) {
                    EXPECT_FALSE(Overlap(a->extent, b->extent))
                        << "\"" << a->text << "\" and \"" << b->text << "\"";
                }
            }
        }
        // The time left, inside the level bar.
        const auto* levels = world.FindFirstObjectByType<game::LevelManager>(true);
        // The expected text is made by the same function and from the same remaining time as the
        // game has now, so the check does not depend on how long the script has run.
        const DrawOp* left = TextIn(list, app::GameHudSkin::TimeLeft(levels->RemainingTime()),
                                    RectOf(world, "LevelProgressBar"));
        ASSERT_TRUE(left) << app::GameHudSkin::TimeLeft(levels->RemainingTime());
        // TextIn has compared the layout rectangle only; this makes sure the glyphs themselves do
        // not stick out of the bar.
        EXPECT_TRUE(Inside(left->extent, RectOf(world, "LevelProgressBar")));
    };
    run.checks["six"] = [](engine::World& world, const app::DisplayList& list, app::GameScreen&) {
        ExpectEveryButtonSaysWhy(world, list);
        EXPECT_TRUE(TextIn(list, "top note", RectOf(world, "bill")));
        EXPECT_TRUE(TextIn(list, "top note", RectOf(world, "merge")));
        EXPECT_TRUE(TextIn(list, "6/50", RectOf(world, "add_printer")));
    };
    run.checks["merge-first"] = [](engine::World& world, const app::DisplayList& list,
                                   app::GameScreen&) {
        ExpectEveryButtonSaysWhy(world, list);
        EXPECT_TRUE(TextIn(list, "merge first", RectOf(world, "add_printer")));
        EXPECT_TRUE(TextIn(list, "joins notes", RectOf(world, "merge")));
        // Six printers at $10 and two at $1: the mean stays $8 and each printer gains $1.
        EXPECT_TRUE(TextIn(list, "+$1 each", RectOf(world, "bill")));
    };
    run.checks["fifty"] = [](engine::World& world, const app::DisplayList& list, app::GameScreen&) {
        ExpectEveryButtonSaysWhy(world, list);
        const auto* add = world.FindFirstObjectByType<game::AddPrinterButton>(true);
        EXPECT_TRUE(add && add->isMax);
    };
    run.checks["poor"] = [](engine::World& world, const app::DisplayList& list, app::GameScreen&) {
        ExpectEveryButtonSaysWhy(world, list);
    };
    // The numbers add up to the 50 slots: six printers at the top note, two more make eight, and
    // merging the pair leaves seven. TopNotePrinters(44) then begins with bill presses for the
    // merged printer and adds 43, which gives 50.
    std::string script = "wait 4\nstage start\n" + TopNotePrinters(6);
    script += "frames 2\nstage six\npress add_printer\npress add_printer\nframes 2\n";
    script += "stage merge-first\npress merge\n" + TopNotePrinters(44) + "frames 2\nstage fifty\n";
    run.Run(Rich(dir), script);
    EXPECT_EQ(run.seen.size(), 4u);

    // Nothing but the price stops the buttons of a player with $0.
    PaintedRun poor;
    // The "poor" check was stored with the others in `run`, whose script never names that stage;
    // it is used through this copy.
    poor.checks = run.checks;
    // The 1.5 seconds end before the first printer pays out at 4, so the balance is still $0 when
    // the stage is checked.
    poor.Run(Rich(dir / "poor", [](nlohmann::json& e) { e["startingMoney"] = 0; }),
             "wait 1.5\nstage poor\n");
    EXPECT_EQ(poor.seen.size(), 1u);
    std::filesystem::remove_all(dir);
}

TEST(ScreenTest, TheLoadingBarIsAsFarAsItsCount) {
    struct Case {
        std::string text;
        std::optional<float> fraction;
    };
    // Commas in the counts are skipped, so 768 of 1,536 is 0.5. A total of 0 counts as finished
    // instead of being divided by. A missing total, a stray letter or another leading word gives
    // no fraction at all.
    const Case cases[] = {
        {"Loading...0/1,536", 0.0f},     {"Loading...768/1,536", 0.5f},
        {"Loading...1,536/1,536", 1.0f}, {"Loading...9/0", 1.0f},
        {"Loading...", std::nullopt},    {"Loading...12/", std::nullopt},
        {"Ready 1/2", std::nullopt},     {"Loading...1x/2", std::nullopt},
    };
    // Comparing the floats exactly is fine here, as 0, 0.5 and 1 have exact binary values.
    for (const auto& c : cases)
        EXPECT_EQ(app::GameHudSkin::LoadedFraction(c.text), c.fraction) << c.text;

    // On screen: the bar's fill spans the counted part of its track.
    const auto dir = testrun::FreshFolder("screen");
    PaintedRun run;
    run.checks["loading"] = [](engine::World& world, const app::DisplayList& list,
                               app::GameScreen&) {
        const Rect bar = RectOf(world, "LoadingBar");
        std::string count;
        for (const auto& op : list.ops())
            if (op.kind == DrawOp::Kind::Text && op.text.rfind("Loading...", 0) == 0)
                count = op.text;
        const auto fraction = app::GameHudSkin::LoadedFraction(count);
        ASSERT_TRUE(fraction) << count;
        const DrawOp* fill = nullptr;
        // The fill shares the track's corner and height and differs in being narrower, which also
        // keeps the track itself from matching. A full bar would therefore not be found, so the
        // stage must fall while loading is still going on.
        for (const auto& op : list.ops())
            if (op.kind == DrawOp::Kind::Rect && op.rect.x == bar.x && op.rect.y == bar.y &&
                op.rect.height == bar.height && op.rect.width < bar.width)
                fill = &op;
        ASSERT_TRUE(fill);
        EXPECT_NEAR(fill->rect.width / bar.width, *fraction, 0.01) << count;
    };
    // Twenty frames are a third of a second, early enough for the count to be unfinished.
    run.Run(Shipped(dir), "frames 20\nstage loading\n");
    EXPECT_EQ(run.seen.size(), 1u);
    std::filesystem::remove_all(dir);
}

TEST(ScreenTest, NoticesLeaveThePricesAndTheAdBannerClear) {
    const auto dir = testrun::FreshFolder("screen");
    engine::LogCapture quiet;
    {
        PaintedGame g(Shipped(dir));
        g.game.Start();
        g.runner.RunSeconds(4);
        g.screen.ShowNotice("paused");
        // No draw hook is installed in this test, so the frames run above painted nothing. This
        // single call makes the picture, and the checks read `g.list` and not the canvas.
        g.screen.Paint(g.list, g.canvas, g.view);
        const DrawOp* notice = nullptr;
        for (const auto& op : g.list.ops())
            if (op.kind == DrawOp::Kind::Text && op.text == "paused")
                notice = &op;
        ASSERT_TRUE(notice);
        int covered = 0;
        for (auto* object : g.game.world().Objects()) {
            const auto* rect = object->GetComponent<engine::RectTransform>();
            if (!rect || !object->activeInHierarchy() ||
                !(object->GetComponent<game::UpgradeButton>() || object->name() == "BannerAdView"))
                continue;
            ++covered;
            EXPECT_FALSE(Overlap(notice->rect, rect->ScreenRect())) << object->name();
        }
        // Shows that the loop met the objects it is about; with none found, the overlap checks
        // would pass without testing anything.
        EXPECT_EQ(covered, 6) << "five buttons and the banner";
    }
    std::filesystem::remove_all(dir);
}

// A level reached while an ad covers the game is announced once the game shows again.
TEST(ScreenTest, TheLevelBannerWaitsUntilTheGameIsSeen) {
    const auto dir = testrun::FreshFolder("screen");
    PaintedRun run;
    auto banner = [](const app::DisplayList& list) {
        for (const auto& op : list.ops())
            if (op.kind == DrawOp::Kind::Text && op.text == "LEVEL UP!")
                return true;
        return false;
    };
    run.checks["under-ad"] = [&](engine::World& world, const app::DisplayList& list,
                                 app::GameScreen&) {
        // Makes sure a level was really gained under the ad. Otherwise the missing banner would
        // prove nothing.
        EXPECT_GT(world.FindFirstObjectByType<game::LevelManager>(true)->CurrentLevel(), 1);
        EXPECT_FALSE(banner(list)) << "nothing over the ad";
    };
    run.checks["after-ad"] = [&](engine::World&, const app::DisplayList& list, app::GameScreen&) {
        EXPECT_TRUE(banner(list));
    };
    // The first level is cut to 5 seconds, and the script waits 3 before the ad and 5 under it, so
    // the level ends while the ad is up. Closing the ad is followed by three frames in which the
    // banner can be drawn.
    run.Run(Rich(dir, [](nlohmann::json& e) { e["levels"]["lengths"][0]["seconds"] = 5; }),
            "wait 3\npress double_income\nwait 5\nstage under-ad\nad rewarded close\n"
            "frames 3\nstage after-ad\n");
    EXPECT_EQ(run.seen.size(), 2u);
    std::filesystem::remove_all(dir);
}

// With no ad to show the boost cannot start, and it does not look as if it could.
TEST(ScreenTest, TheBoostLooksIdleWithoutAnAd) {
    const auto dir = testrun::FreshFolder("screen");
    for (const bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "an ad is ready" : "no ad");
        // Each pass gets a data folder of its own, so the second does not start from anything the
        // first one left.
        app::AppOptions options = Shipped(dir / (fill ? "fill" : "none"));
        if (!fill)
            options.deviceFile =
                std::filesystem::path(MINTPRESS_SOURCE_DIR) / "config/device/no-fill.json";
        PaintedRun run;
        run.checks["boost"] = [&](engine::World& world, const app::DisplayList& list,
                                  app::GameScreen&) {
            const Rect r = RectOf(world, "double_income");
            const DrawOp* face = FaceOf(list, r);
            ASSERT_TRUE(face);
            // The ready colour is told by a very strong red with little blue. Green is left out of
            // the test.
            const bool orange = face->color.r > 0.9f && face->color.b < 0.3f;
            EXPECT_EQ(orange, fill);
            const Rect around{r.x - 40, r.y - 80, r.width + 80, r.height + 80};
            // The two texts exclude each other: each pass expects one of them near the button and
            // also checks that the other is absent.
            EXPECT_EQ(TextIn(list, "no ad available", around) != nullptr, !fill);
            EXPECT_EQ(TextIn(list, "for 3 min", around) != nullptr, fill);
        };
        run.Run(options, "wait 4\nstage boost\n");
        EXPECT_EQ(run.seen.size(), 1u);
    }
    std::filesystem::remove_all(dir);
}

// A short last row stands centred under the full ones, and a grid far narrower than the screen
// is drawn across its width, with everything projected on a printer (its label, its notes)
// following it.
TEST(ScreenTest, ThePrinterRowIsLaidOutForTheScreen) {
    const auto dir = testrun::FreshFolder("screen");
    // Gives where a printer appears on the screen, not where it stands in the world. A failed
    // projection is recorded and gives a zero point, because ASSERT cannot be used in a lambda
    // that returns a value; `at` throws if there is no such printer.
    auto slotAt = [](engine::World& world, int index) {
        const auto* row = world.FindFirstObjectByType<game::PrintersManager>(true);
        const auto p =
            app::ScenePainter::Project(world, row->printers.at(index)->transform()->position());
        EXPECT_TRUE(p);
        return p.value_or(engine::Vector2{});
    };
    const float width = static_cast<float>(engine::Screen::width());
    PaintedRun run;
    run.checks["one-row"] = [&](engine::World& world, const app::DisplayList&, app::GameScreen&) {
        EXPECT_TRUE(app::ScenePainter::RowLayout(world).empty()) << "one row: framed as it stands";
    };
    run.checks["six"] = [&](engine::World& world, const app::DisplayList& list, app::GameScreen&) {
        // A full row holds five, indices 0 to 4, so its centre is halfway between the first and
        // the last. The sixth printer, index 5, is alone in the second row and must stand there,
        // give or take 4 units.
        const float fullRow = (slotAt(world, 0).x + slotAt(world, 4).x) / 2;
        EXPECT_NEAR(slotAt(world, 5).x, fullRow, 4) << "the sixth printer is centred";
        // Its note label is drawn where it now stands.
        const auto* row = world.FindFirstObjectByType<game::PrintersManager>(true);
        const auto* label = row->PrinterAt(5)->txt;
        const auto at =
            app::ScenePainter::Project(world, label->gameObject()->transform()->position());
        ASSERT_TRUE(at);
        bool drawn = false;
        // The text alone is not enough, as other printers at the same note carry the same label;
        // the position within one unit picks out this one.
        for (const auto& op : list.ops())
            if (op.kind == DrawOp::Kind::Text && op.text == label->text &&
                std::fabs(op.rect.x - at->x) < 1 && std::fabs(op.rect.y - at->y) < 1)
                drawn = true;
        EXPECT_TRUE(drawn) << "the label follows its printer";
    };
    run.checks["fifty"] = [&](engine::World& world, const app::DisplayList&, app::GameScreen&) {
        const float left = slotAt(world, 0).x, right = slotAt(world, 4).x;
        EXPECT_GT(right - left, 0.6f * width) << "the nearest row spans the screen";
        // Fifty printers make ten rows of five, so these are the two ends of the first row and the
        // two ends of the last.
        for (int i : {0, 4, 45, 49}) {
            EXPECT_GT(slotAt(world, i).x, 0);
            EXPECT_LT(slotAt(world, i).x, width);
        }
    };
    // The row grows to 3 with the first printer included, then by 3 to 6, then by 44 to 50. The
    // later calls pass false because the printers already there are at the top note and each new
    // one needs its own add.
    run.Run(Rich(dir), "wait 2\n" + TopNotePrinters(3) + "frames 2\nstage one-row\n" +
                           TopNotePrinters(3, false) + "wait 1\nstage six\n" +
                           TopNotePrinters(44, false) + "frames 2\nstage fifty\n");
    EXPECT_EQ(run.seen.size(), 3u);
    std::filesystem::remove_all(dir);
}

}  // namespace
