// The game's screen drawn without any platform: a recording canvas with a fixed-pitch text
// measure stands in for a front end, and what was drawn at each stage of a game is checked
// against the game's own state.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "app/GameApp.h"
#include "app/headless/HeadlessRunner.h"
#include "app/present/GameScreen.h"
#include "app/present/RepaintGate.h"
#include "app/present/RewardPopup.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "game/MoneyFormat.h"
#include "game/bank/Bank.h"
#include "game/buttons/UpgradeButton.h"

namespace {

using app::DrawOp;
using Rect = engine::RectTransform::Rect;

// A front end that keeps what it was asked to draw: texts measure 0.6 em a character and
// 1.2 em a line.
class RecordingCanvas : public app::Canvas, public app::TextMeasure {
  public:
    std::optional<Size> Measure(const std::string& text, int pixelSize, bool, int wrapWidth,
                                bool) override {
        const int advance = std::max(1, pixelSize * 6 / 10);
        int lines = 0, longest = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            int width = static_cast<int>(line.size()) * advance;
            if (wrapWidth > 0 && width > wrapWidth) {
                lines += (width + wrapWidth - 1) / wrapWidth;
                width = wrapWidth;
            } else {
                ++lines;
            }
            longest = std::max(longest, width);
        }
        return Size{longest, pixelSize * 12 / 10 * std::max(lines, 1)};
    }
    void Replay(const app::DisplayList& list, const app::CanvasView&) override { replayed = list; }

    app::DisplayList replayed;
};

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.width <= outer.x + outer.width + 0.5f &&
           inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

const DrawOp* TextIn(const app::DisplayList& list, const std::string& text, const Rect& area) {
    for (const auto& op : list.ops())
        if (op.kind == DrawOp::Kind::Text && op.text == text && Inside(op.rect, area))
            return &op;
    return nullptr;
}

bool IsGreen(engine::Color c) {
    return c.g > 0.5f && c.g > c.r + 0.3f;
}

// The button's face: the rectangle over its lip, as wide as the button and a lip lower.
const DrawOp* FaceOf(const app::DisplayList& list, const Rect& r) {
    const DrawOp* face = nullptr;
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
        if (!upgrade->isMax) {
            EXPECT_TRUE(TextIn(list, "$" + game::FormatMoney(upgrade->price), r))
                << "its price " << upgrade->price;
        }
        const DrawOp* face = FaceOf(list, r);
        ASSERT_TRUE(face) << "no face drawn";
        EXPECT_EQ(IsGreen(face->color), upgrade->button->interactable);
    }
    EXPECT_EQ(buttons, 5);
}

// The shipped game, with its store in memory.
app::AppOptions Shipped(const std::filesystem::path& dir) {
    const std::filesystem::path config = std::filesystem::path(MINTPRESS_SOURCE_DIR) / "config";
    app::AppOptions options;
    options.dataDir = dir / "data";
    options.productFile = config / "product.json";
    options.sceneFile = config / "scene.json";
    options.deviceFile = config / "device/default.json";
    options.economyFile = config / "economy.json";
    options.inMemoryPrefs = true;
    return options;
}

TEST(ScreenTest, EachStageIsDrawnAsTheGameStandsWithoutAnyPlatform) {
    const auto dir = testrun::FreshFolder("screen");
    const app::AppOptions options = Shipped(dir);
    engine::LogCapture quiet;
    std::vector<std::string> stages;
    {
        app::GameApp game(options);
        std::ostringstream out;
        app::HeadlessRunner runner(game, out);
        RecordingCanvas canvas;
        app::GameScreen screen(game.world(), game.device());
        const auto view =
            app::CanvasView::Fit(540, 960, engine::Screen::width(), engine::Screen::height());
        app::DisplayList list;
        game.world().onDraw = [&] {
            screen.Paint(list, canvas, view);
            canvas.Replay(list, view);
        };
        runner.commands().Add("stage", "stage NAME  check what was drawn",
                              [&](const std::vector<std::string>& args,
                                  app::CommandContext& ctx) -> std::optional<std::string> {
                                  stages.push_back(args.at(0));
                                  ExpectDrawnAsTheGameIs(ctx.app.world(), canvas.replayed,
                                                         args.at(0));
                                  return std::nullopt;
                              });
        std::string script = "wait 1.5\nstage start\n";
        for (int i = 0; i < 12; ++i)
            script += "tap\n";
        script +=
            "frames 2\nstage tapped\npress add_printer\nframes 2\nstage bought\n"
            "wait 4\nstage printed\n";
        for (int i = 0; i < 30; ++i)
            script += "tap\n";
        script +=
            "press merge\nframes 2\nstage merged\npress speed\npress income\nframes 2\n"
            "stage upgraded\n";
        std::istringstream in(script);
        EXPECT_EQ(runner.Run(in), 0)
            << out.str().substr(out.str().size() > 1500 ? out.str().size() - 1500 : 0);
        game.world().onDraw = nullptr;
    }
    EXPECT_EQ(stages.size(), 6u);
    std::filesystem::remove_all(dir);
}

// A front end draws a frame only when it differs from the one shown: paused, nothing is new.
TEST(ScreenTest, PausedNothingNewIsDrawn) {
    const auto dir = testrun::FreshFolder("screen");
    const app::AppOptions options = Shipped(dir);
    engine::LogCapture quiet;
    {
        app::GameApp game(options);
        std::ostringstream out;
        app::HeadlessRunner runner(game, out);
        RecordingCanvas canvas;
        app::GameScreen screen(game.world(), game.device());
        const auto view =
            app::CanvasView::Fit(540, 960, engine::Screen::width(), engine::Screen::height());
        app::DisplayList list;
        app::RepaintGate gate;
        int shown = 0;
        game.world().onDraw = [&] {
            screen.Paint(list, canvas, view);
            shown += gate.ShouldShow(list) ? 1 : 0;
        };
        std::istringstream playing("wait 1.5\ntap\nframes 30\n");
        EXPECT_EQ(runner.Run(playing), 0);
        EXPECT_GT(shown, 20) << "playing, the printer and the floats move";
        std::istringstream paused("pause\nframes 120\n");
        EXPECT_EQ(runner.Run(paused), 0);
        shown = 0;
        std::istringstream still("frames 120\n");
        EXPECT_EQ(runner.Run(still), 0);
        EXPECT_EQ(shown, 0) << "two paused seconds drew something new";
        game.world().onDraw = nullptr;
    }
    std::filesystem::remove_all(dir);
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

Rect BoxOf(const DrawOp& op) {
    if (op.kind != DrawOp::Kind::Polygon)
        return op.kind == DrawOp::Kind::Text && op.extent.width > 0 ? op.extent : op.rect;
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
    for (const bool fill : {true, false}) {
        const auto dir = testrun::FreshFolder("screen");
        engine::LogCapture quiet;
        {
            app::GameApp game(Shipped(dir));
            std::ostringstream out;
            app::HeadlessRunner runner(game, out);
            RecordingCanvas canvas;
            app::GameScreen screen(game.world(), game.device());
            const auto view =
                app::CanvasView::Fit(540, 960, engine::Screen::width(), engine::Screen::height());
            app::DisplayList list;
            game.world().onDraw = [&] {
                screen.Paint(list, canvas, view);
                canvas.Replay(list, view);
            };
            std::istringstream script(std::string(fill ? "" : "ads fill off\n") + "wait 27\n");
            EXPECT_EQ(runner.Run(script), 0);
            const auto* panel = app::RewardPopup::ShownPanel(game.world());
            ASSERT_TRUE(panel) << "the window opened";
            const Rect window = panel->GetComponent<engine::RectTransform>()->ScreenRect();
            const auto& ops = canvas.replayed.ops();
            size_t dim = ops.size();
            for (size_t i = 0; i < ops.size(); ++i)
                if (ops[i].kind == DrawOp::Kind::Rect && ops[i].color == app::RewardPopup::DIM)
                    dim = i;
            ASSERT_LT(dim, ops.size()) << "the field is dimmed";
            const Rect shade{window.x - 24, window.y - 24, window.width + 48, window.height + 48};
            for (size_t i = dim + 1; i < ops.size(); ++i) {
                if (Overlap(BoxOf(ops[i]), window)) {
                    EXPECT_TRUE(Inside(BoxOf(ops[i]), shade))
                        << "drawn over the window: '" << ops[i].text << "' op " << i;
                }
            }
            const Rect field = ops[dim].rect;
            auto* bank = game.world().FindFirstObjectByType<game::Bank>(true);
            ASSERT_TRUE(bank && bank->moneyText);
            EXPECT_FALSE(Overlap(
                field,
                bank->moneyText->gameObject()->GetComponent<engine::RectTransform>()->ScreenRect()))
                << "the balance is not dimmed";
            for (auto* object : game.world().Objects()) {
                if (object->GetComponent<game::UpgradeButton>() && object->activeInHierarchy()) {
                    EXPECT_FALSE(
                        Overlap(field, object->GetComponent<engine::RectTransform>()->ScreenRect()))
                        << object->name() << " is not dimmed";
                }
            }
            const auto* claim = TextIn(canvas.replayed, app::RewardPopup::NO_AD_TEXT, window);
            EXPECT_EQ(claim != nullptr, !fill) << (fill ? "an ad is ready" : "no ad can load");
            if (claim) {
                EXPECT_GT(static_cast<size_t>(claim - ops.data()), dim) << "drawn over the button";
            }
            game.world().onDraw = nullptr;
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
        app::GameApp game(options);
        std::ostringstream out;
        app::HeadlessRunner runner(game, out);
        app::GameScreen screen(game.world(), game.device());
        game.Start();
        runner.RunSeconds(1.5);
        auto* bank = game.world().FindFirstObjectByType<game::Bank>(true);
        ASSERT_TRUE(bank);
        const float before = bank->money;

        const Rect gear = app::SettingsPanel::GearButton();
        screen.PointerDown({gear.x + gear.width / 2, gear.y + gear.height / 2});
        EXPECT_FALSE(screen.pointerHeld());
        EXPECT_TRUE(screen.settingsGear().isOpen());
        runner.RunFrames(2);
        EXPECT_EQ(bank->money, before) << "the gear's press is not a tap";
        screen.PointerDown({10, 10});  // outside the panel: closes it
        EXPECT_FALSE(screen.settingsGear().isOpen());

        const engine::Vector2 field{engine::Screen::width() / 2.0f,
                                    engine::Screen::height() / 2.0f};
        screen.PointerDown(field);
        EXPECT_TRUE(screen.pointerHeld());
        runner.RunFrames(1);
        screen.PointerUp(field);
        runner.RunFrames(1);
        EXPECT_EQ(bank->money, before + 1) << "a tap on the play field";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
